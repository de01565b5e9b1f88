#pragma once

#include <QString>

#include <optional>

namespace sorvane::settings {

// The value badge of a labelled slider: `valueDisplay` when given; else, for a slider whose range
// reaches above 2 or starts at 2 or more, the value rounded (halves away from zero) as a whole
// number; else the value as a rounded percentage ("50%"). The value is shown unclamped.
QString sliderValueText(double value, double minimum, double maximum,
                        const std::optional<QString>& valueDisplay = std::nullopt);
// Where the thumb stands: the value clamped into the slider's range.
double sliderPosition(double value, double minimum, double maximum);

inline constexpr double kGridGap = 10;
// Columns of a grid of `count` views at an available width: none for an empty grid; 1 below 430,
// 2 below 680, else the preferred number (a width that is not a number counts as wide).
int gridColumns(double width, int count, int preferredColumns = 3);
// The width of one tile among `columns` tiles 10 apart (also a choice row's tiles, one per choice).
double tileWidth(double width, int columns);

}  // namespace sorvane::settings

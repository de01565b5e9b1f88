#include "settings_controls.h"

#include <algorithm>
#include <cmath>

namespace sorvane::settings {

QString sliderValueText(double value, double minimum, double maximum, const std::optional<QString>& valueDisplay) {
    if (valueDisplay) return *valueDisplay;
    if (maximum > 2 || minimum >= 2) return QString::number(static_cast<qint64>(std::round(value)));
    return QString::number(static_cast<qint64>(std::round(value * 100))) + QLatin1Char('%');
}

double sliderPosition(double value, double minimum, double maximum) {
    if (!(maximum > minimum)) return minimum;
    return std::clamp(value, minimum, maximum);
}

int gridColumns(double width, int count, int preferredColumns) {
    if (count <= 0) return 0;
    if (std::isnan(width)) return std::max(1, preferredColumns);
    if (width < 430) return 1;
    if (width < 680) return 2;
    return std::max(1, preferredColumns);
}

double tileWidth(double width, int columns) {
    if (columns <= 0 || !(width > 0)) return 0;
    return std::max(0.0, (width - (columns - 1) * kGridGap) / columns);
}

}  // namespace sorvane::settings

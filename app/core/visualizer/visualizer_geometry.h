#pragma once

#include "visualizer_model.h"

#include <QColor>
#include <QRectF>

#include <vector>

class QPainter;

namespace sorvane::visualizer {

// Bar width for n bars with 3 px gaps, kept within 2..18.
double barWidth(double width, int n);
// The peak cap's top: clamp(H − peak × H − 2, 0, H − 3).
double capTop(double height, double peak);
// The mirrored bar's half height: clamp(0.46 × H × level, 2, 0.48 × H).
double mirrorHalfHeight(double height, double level);

// Draws the levels in `area` in the given mode; nothing for `none`, no levels or an empty area.
void paint(QPainter& painter, const QRectF& area, Mode mode, const std::vector<double>& levels,
           const std::vector<double>& peaks, const QColor& primary, const QColor& secondary);

}  // namespace sorvane::visualizer

#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace sorvane {

// Renders an SVG from the resources or disk at `size` device pixels; a valid `tint` repaints every
// drawn pixel in that colour, keeping the picture's coverage as alpha. Results are cached.
QImage renderTintedSvg(const QString& path, const QSize& size, const QColor& tint = QColor());

// Accepts "qrc:/x", ":/x", "file:///x" and plain paths.
QString svgPathFromSource(const QString& source);

}  // namespace sorvane

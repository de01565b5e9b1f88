/*
 * Renders a blurred disk into an image at device resolution and keeps it until its size, diameter,
 * deviation or colour changes. paint() converts item units to device pixels, calls render() when
 * the key differs, and draws the image back at item size. The reach of the blur in pixels comes
 * from taps(), and margin() turns that into item units for the layout.
 */
#include "thumb_shadow.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sorvane {

ThumbShadow::ThumbShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {}

double ThumbShadow::devicePixelRatio() const { return window() ? window()->effectiveDevicePixelRatio() : 1.0; }

int ThumbShadow::taps() const {
    // The effects module scales the samples by the screen's ratio and takes half of them each side.
    return std::max(0, static_cast<int>(std::floor((2 * m_radius + 1) * devicePixelRatio() / 2)));
}

double ThumbShadow::margin() const { return taps() / devicePixelRatio(); }

void ThumbShadow::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // The margin depends on the screen's ratio, so bindings to it must be evaluated again when the
    // ratio or the window changes.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) Q_EMIT changed();
}

QImage ThumbShadow::render(QSize sizePx, double diameterPx, int taps, double deviation, const QColor& color) {
    QImage image(sizePx, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (sizePx.isEmpty() || diameterPx <= 0) return image;
    // Index `taps` is the centre weight, so `taps` must not be negative.
    std::vector<double> weights(2 * taps + 1);
    double total = 0;
    for (int i = -taps; i <= taps; ++i) total += weights[i + taps] = std::exp(-0.5 * i * i / (deviation * deviation));
    // Weights that sum to 1 keep the disk's full strength wherever the whole kernel lies inside
    // it.
    for (double& w : weights) w /= total;
    const double cx = sizePx.width() / 2.0;
    const double cy = sizePx.height() / 2.0;
    // With r = 8, coverage is 1 up to distance 7.5, 0.5 at 8 and 0 from 8.5.
    const double r = diameterPx / 2;
    // The disk's coverage of the pixel centred at (x, y): a one-pixel antialiased edge.
    auto coverage = [&](double x, double y) { return std::clamp(r - std::hypot(x - cx, y - cy) + 0.5, 0.0, 1.0); };
    // Separable: each row of the disk blurred across, then those rows blurred down.
    const int w = sizePx.width();
    const int h = sizePx.height();
    std::vector<double> across(static_cast<size_t>(w) * h, 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int i = -taps; i <= taps; ++i) sum += weights[i + taps] * coverage(x + i + 0.5, y + 0.5);
            across[static_cast<size_t>(y) * w + x] = sum;
        }
    // The image format is premultiplied, so each colour channel carries the alpha already.
    const double red = color.redF() * color.alphaF(), green = color.greenF() * color.alphaF(),
                 blue = color.blueF() * color.alphaF(), alpha = color.alphaF();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int j = -taps; j <= taps; ++j) {
                const int row = y + j;
                // Above and below the picture the disk is not there: its rows there are empty.
                if (row >= 0 && row < h) sum += weights[j + taps] * across[static_cast<size_t>(row) * w + x];
            }
            // Alpha 0.4 with a blurred coverage of 0.5 gives 51.
            auto channel = [sum](double c) { return std::clamp(static_cast<int>(std::lround(c * sum * 255)), 0, 255); };
            line[x] = qRgba(channel(red), channel(green), channel(blue), channel(alpha));
        }
    }
    return image;
}

void ThumbShadow::paint(QPainter* painter) {
    const double dpr = devicePixelRatio();
    const QSize sizePx(std::lround(width() * dpr), std::lround(height() * dpr));
    const double diameterPx = m_diameter * dpr;
    // Radius 4 at ratio 1 gives about 1.5. The lower bound keeps render() from dividing by zero.
    const double deviation = std::max(0.00001, (m_radius * dpr + 1) / 3.3333);
    const Drawn drawn{sizePx, diameterPx, deviation, m_color.rgba()};
    // The null check forces a render when there is no picture yet, whatever the key says.
    if (!(drawn == m_drawn) || m_image.isNull()) {
        m_image = render(sizePx, diameterPx, taps(), deviation, m_color);
        m_drawn = drawn;
    }
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}

}  // namespace sorvane

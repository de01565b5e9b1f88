/*
 * Paints the ring as an optional full track circle with the progress arc over it.
 */
#include "progress_ring.h"

#include <QPainter>

#include <algorithm>

namespace sorvane {

void ProgressRing::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so half the stroke goes inside: stroke 2 in a 24 by 24 item gives
    // a 22 by 22 box at (1, 1).
    const double inset = m_stroke / 2;
    const QRectF box(inset, inset, width() - m_stroke, height() - m_stroke);
    if (box.width() <= 0 || box.height() <= 0) return;
    if (m_track.alpha() > 0) {
        painter->setPen(QPen(m_track, m_stroke));
        painter->drawEllipse(box);
    }
    painter->setPen(QPen(m_color, m_stroke, Qt::SolidLine, Qt::RoundCap));
    const double span = m_indeterminate ? 0.27 : std::clamp(m_value, 0.0, 1.0);
    // From twelve o'clock, clockwise; angles in sixteenths of a degree.
    painter->drawArc(box, 90 * 16, -static_cast<int>(span * 360 * 16));
}

}  // namespace sorvane

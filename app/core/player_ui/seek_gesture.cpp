/*
 * Turns pointer positions into a pending fraction and at most one seek request for each tap or
 * finished drag. Positions pass through handleSeek() into the pending value, which shown() prefers
 * over real progress; commit() clears the drag state and then asks for the seek, while a cancel
 * clears it without asking.
 */
#include "seek_gesture.h"

#include "core/player_ui/seek_math.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

void SeekGesture::setKind(Kind kind) {
    if (kind == m_kind) return;
    m_kind = kind;
    Q_EMIT kindChanged();
}

double SeekGesture::shown(double progress) const {
    if (m_pending) return *m_pending;
    if (std::isnan(progress)) return 0.0;
    return std::clamp(progress, 0.0, 1.0);
}

void SeekGesture::handleSeek(double x, double width) {
    if (auto f = player_ui::fractionAt(x, width)) setPending(*f);
}

void SeekGesture::tapDown(double x, double width) {
    if (m_kind == Kind::Capsule) {
        if (auto f = player_ui::fractionAt(x, width)) Q_EMIT seekRequested(*f);
        return;
    }
    handleSeek(x, width);
    commit();
}

void SeekGesture::dragStart(double x, double width) {
    if (m_kind == Kind::Capsule && !(width > 0)) return;
    if (m_kind != Kind::Wave) setDragging(true);
    handleSeek(x, width);
}

void SeekGesture::dragUpdate(double x, double width) {
    // After a cancel, late moves are ignored; a wave never sets the dragging flag, so it takes
    // them all.
    if (m_kind != Kind::Wave && !m_dragging) return;
    handleSeek(x, width);
}

void SeekGesture::dragEnd() { commit(); }

void SeekGesture::dragCancel() {
    setPending(std::nullopt);
    setDragging(false);
}

void SeekGesture::commit() {
    // Copied first because the next line clears it; listeners to the seek then see a finished
    // gesture.
    const std::optional<double> pending = m_pending;
    setPending(std::nullopt);
    setDragging(false);
    if (pending) Q_EMIT seekRequested(*pending);
}

void SeekGesture::setPending(std::optional<double> value) {
    if (value == m_pending) return;
    m_pending = value;
    Q_EMIT pendingChanged();
}

void SeekGesture::setDragging(bool dragging) {
    if (dragging == m_dragging) return;
    m_dragging = dragging;
    Q_EMIT draggingChanged();
}

}  // namespace sorvane

/*
 * Runs the switch between two pages of a stack on a single animation from 0 to 1. setIndex records
 * the incoming and the outgoing page and starts the animation; its valueChanged handler copies the
 * eased progress into m_value, and its finished handler merges the outgoing page into the current
 * one. The transform methods turn such a state into a page role and leave the resulting numbers to
 * shell::pageTransform.
 */
#include "indexed_stack_controller.h"

#include <QVariantMap>

namespace sorvane {

IndexedStackController::IndexedStackController(QObject* parent) : QObject(parent) {
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(shell::kPageStackMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toDouble();
        Q_EMIT changed();
    });
    // stop() before the end emits no finished, so a switch interrupted by setIndex does not pass
    // through here and cannot overwrite the new m_previous.
    connect(&m_animation, &QAbstractAnimation::finished, this, [this] {
        m_value = 1.0;
        if (m_previous != m_current) m_previous = m_current;
        Q_EMIT changed();
    });
}

void IndexedStackController::setDuration(int ms) {
    if (ms == m_animation.duration()) return;
    m_animation.setDuration(ms);
    Q_EMIT changed();
}

void IndexedStackController::setAnimationsDisabled(bool disabled) {
    if (disabled == m_animationsDisabled) return;
    m_animationsDisabled = disabled;
    Q_EMIT changed();
}

void IndexedStackController::setIndex(int index) {
    if (!m_inserted) {
        // The first index is where the stack starts; nothing animates.
        m_inserted = true;
        m_index = m_current = m_previous = index;
        Q_EMIT indexChanged();
        Q_EMIT changed();
        return;
    }
    if (index != m_index) {
        m_index = index;
        Q_EMIT indexChanged();
    }
    if (index == m_current) return;
    // A switch during a switch: the page that was fading out goes at once, the incoming one fades out.
    m_previous = m_current;
    // With 0 fading to 1, a call with 2 gives previous 1 and current 2; page 0 then matches
    // neither and gets the role Other.
    m_current = index;
    m_animation.stop();
    if (m_animationsDisabled) {
        m_value = 1.0;
        m_previous = m_current;
        Q_EMIT changed();
        return;
    }
    m_value = 0.0;
    m_animation.setCurrentTime(0);
    m_animation.start();
    // Emitted after start(), so that listeners reading animating() find the switch under way.
    Q_EMIT changed();
}

shell::PageTransform IndexedStackController::transform(int page) const {
    const bool running = animating();
    // The current page is tested first, so it stays Current even when m_previous equals it.
    const shell::PageRole role = page == m_current                ? shell::PageRole::Current
                                 : (page == m_previous && running) ? shell::PageRole::Previous
                                                                   : shell::PageRole::Other;
    return shell::pageTransform(role, m_value, running);
}

// Works only from its arguments, so a QML binding that passes the controller's properties is
// evaluated again when they change.
QVariantMap IndexedStackController::transformFor(int page, double value, int current, int previous,
                                                 bool running) const {
    const shell::PageRole role = page == current                ? shell::PageRole::Current
                                 : (page == previous && running) ? shell::PageRole::Previous
                                                                 : shell::PageRole::Other;
    const shell::PageTransform t = shell::pageTransform(role, value, running);
    return {{QStringLiteral("opacity"), t.opacity},
            {QStringLiteral("offsetY"), t.offsetY},
            {QStringLiteral("scale"), t.scale},
            {QStringLiteral("visible"), t.visible}};
}

}  // namespace sorvane

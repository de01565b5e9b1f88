#pragma once

#include "core/theme/shell_metrics.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantAnimation>

namespace sorvane {

// The switching state of AnimatedIndexedStack: which page comes in, which fades out, and the eased
// value of the running cross-fade.
class IndexedStackController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(int previousIndex READ previousIndex NOTIFY changed)
    Q_PROPERTY(double value READ value NOTIFY changed)
    Q_PROPERTY(bool animating READ animating NOTIFY changed)
    // Mirrors the platform's request for reduced motion: switches become instant.
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled WRITE setAnimationsDisabled NOTIFY changed)

public:
    explicit IndexedStackController(QObject* parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index);
    int duration() const { return m_animation.duration(); }
    void setDuration(int ms);
    int currentIndex() const { return m_current; }
    int previousIndex() const { return m_previous; }
    double value() const { return m_value; }
    // Paused counts as under way: the pages stay where the switch left them.
    bool animating() const { return m_animation.state() != QAbstractAnimation::Stopped; }
    bool animationsDisabled() const { return m_animationsDisabled; }
    void setAnimationsDisabled(bool disabled);

    // {opacity, offsetY, scale, visible} of page `page` now.
    Q_INVOKABLE QVariantMap transformFor(int page, double value, int current, int previous, bool animating) const;
    shell::PageTransform transform(int page) const;

    QVariantAnimation& animation() { return m_animation; }

Q_SIGNALS:
    void indexChanged();
    void changed();

private:
    int m_index = 0;
    bool m_inserted = false;
    int m_current = 0;
    int m_previous = 0;
    double m_value = 1.0;
    bool m_animationsDisabled = false;
    QVariantAnimation m_animation;
};

}  // namespace sorvane

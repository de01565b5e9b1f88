/*
 * Resolves the bar's layout and slider style on each call from three layers: a non-empty override,
 * then the source object's property, then a built-in default. Values are not cached, so a new
 * source, new overrides or the source's own signal only need to send changed() for readers to ask
 * again.
 */
#include "player_ui_settings.h"

#include <QMetaMethod>
#include <QVariant>

namespace sorvane {

PlayerUiSettings& PlayerUiSettings::instance() {
    static PlayerUiSettings settings;
    return settings;
}

QString PlayerUiSettings::readText(const char* name) const {
    if (!m_source) return {};
    return m_source->property(name).toString();
}

QString PlayerUiSettings::layout() const {
    if (!m_layoutOverride.isEmpty()) return m_layoutOverride;
    const QString value = readText("layout");
    return value.isEmpty() ? QStringLiteral("large") : value;
}

QString PlayerUiSettings::sliderStyle() const {
    if (!m_styleOverride.isEmpty()) return m_styleOverride;
    const QString value = readText("sliderStyle");
    return value.isEmpty() ? QStringLiteral("thin") : value;
}

void PlayerUiSettings::setSource(QObject* service) {
    if (service == m_source) return;
    // The former source must be unlinked first, or it would go on triggering changed() here.
    disconnect(m_connection);
    m_source = service;
    if (service) {
        // Found by name at run time; a source without this signal is still read.
        const int index = service->metaObject()->indexOfSignal("changed()");
        if (index >= 0)
            m_connection = connect(service, service->metaObject()->method(index), this,
                                   metaObject()->method(metaObject()->indexOfSignal("changed()")));
    }
    Q_EMIT changed();
}

void PlayerUiSettings::setOverrides(const QString& layout, const QString& sliderStyle) {
    m_layoutOverride = layout;
    m_styleOverride = sliderStyle;
    Q_EMIT changed();
}

}  // namespace sorvane

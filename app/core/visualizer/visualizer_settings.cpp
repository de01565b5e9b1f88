#include "visualizer_settings.h"

#include "core/platform/settings_store.h"

namespace sorvane {

VisualizerSettings& VisualizerSettings::instance() {
    static VisualizerSettings* settings = new VisualizerSettings;
    return *settings;
}

VisualizerSettings::VisualizerSettings() = default;

QString VisualizerSettings::style() const {
    const SettingsStore& store = SettingsStore::instance();
    return store.getString(store.keyWithLegacyFallback(QString::fromLatin1(kStyleKey))).value_or(QStringLiteral("bars"));
}

void VisualizerSettings::setStyle(const QString& style) {
    if (style == this->style()) return;
    SettingsStore::instance().setString(QString::fromLatin1(kStyleKey), style);
    Q_EMIT changed();
}

QString VisualizerSettings::backdropMode() const {
    if (!m_modeOverride.isEmpty()) return m_modeOverride;
    const SettingsStore& store = SettingsStore::instance();
    return store.getString(store.keyWithLegacyFallback(QString::fromLatin1(kBackdropModeKey)))
        .value_or(QStringLiteral("solid"));
}

double VisualizerSettings::backdropBlur() const {
    const SettingsStore& store = SettingsStore::instance();
    return store.getDouble(store.keyWithLegacyFallback(QString::fromLatin1(kBackdropBlurKey))).value_or(42.0);
}

double VisualizerSettings::backdropDim() const {
    const SettingsStore& store = SettingsStore::instance();
    return store.getDouble(store.keyWithLegacyFallback(QString::fromLatin1(kBackdropDimKey))).value_or(0.55);
}

void VisualizerSettings::setBackdropModeOverride(const QString& mode) {
    m_modeOverride = mode;
    Q_EMIT changed();
}

}  // namespace sorvane

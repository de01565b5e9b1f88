/*
 * Keeps the glyph settings in memory and in the settings store, and passes device commands to a
 * replaceable channel. init() loads the stored values; the setters update the member, store it,
 * send a command where one is needed and then emit changed(). Device calls go through call(),
 * which also notes whether anything answered.
 */
#include "glyph_service.h"

#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"

#include <memory>

namespace sorvane {

namespace {
const QStringList kZoneIds{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
}  // namespace

GlyphService& GlyphService::instance() {
    return ServiceInstance<GlyphService>::get([] { return new GlyphService(); });
}

void GlyphService::resetInstance() { ServiceInstance<GlyphService>::reset(); }

// Nothing on the desktop registers a handler: each call ends unanswered.
GlyphService::GlyphService() : m_channel([](const QString&) { return std::optional<QVariant>(); }) {}

QCoro::Task<> GlyphService::init() {
    const SettingsStore& s = SettingsStore::instance();
    // A key that was not stored leaves the member's default in place, here and for the flags
    // below.
    if (auto v = s.getBool(QLatin1String(kEnabledKey))) m_enabled = *v;
    if (auto v = s.getBool(QLatin1String(kProgressKey))) m_progress = *v;
    if (auto v = s.getBool(QLatin1String(kBeatPulseKey))) m_beatPulse = *v;
    if (auto v = s.getBool(QLatin1String(kMarqueeKey))) m_marquee = *v;
    if (auto v = s.getBool(QLatin1String(kVisualizerKey))) m_visualizer = *v;
    if (auto v = s.getStringList(QLatin1String(kPulseZonesKey))) {
        // Known ids once each, in their order; a list left empty keeps the default.
        QStringList zones;
        // A stored C, X, A, C becomes C, A.
        for (const QString& id : *v)
            if (kZoneIds.contains(id) && !zones.contains(id)) zones.append(id);
        if (!zones.isEmpty()) m_zones = zones;
    }
    Q_EMIT changed();
    co_return;
}

std::optional<QVariant> GlyphService::call(const char* method) {
    std::optional<QVariant> answer = m_channel ? m_channel(QString::fromLatin1(method)) : std::nullopt;
    // Once set, the flag stays set: a later unanswered call does not clear it.
    if (answer && !m_deviceConnected) m_deviceConnected = true;
    return answer;
}

// Sets the member before the store is written, and leaves changed() to the caller so that it
// follows any device command.
QCoro::Task<> GlyphService::setFlag(bool& field, bool value, const char* key) {
    field = value;
    SettingsStore::instance().setBool(QLatin1String(key), value);
    co_return;
}

QCoro::Task<> GlyphService::setEnabled(bool value) {
    co_await setFlag(m_enabled, value, kEnabledKey);
    if (value) {
        call("initGlyph");
    } else {
        // The lights are turned off before the session that controls them is closed.
        call("turnOff");
        call("closeSession");
    }
    Q_EMIT changed();
}

QCoro::Task<> GlyphService::setProgressEnabled(bool value) {
    co_await setFlag(m_progress, value, kProgressKey);
    // Sent only while the glyphs are enabled, to clear progress that may still be lit.
    if (!value && m_enabled) call("turnOff");
    Q_EMIT changed();
}

QCoro::Task<> GlyphService::setBeatPulseEnabled(bool value) {
    co_await setFlag(m_beatPulse, value, kBeatPulseKey);
    Q_EMIT changed();
}
QCoro::Task<> GlyphService::setMatrixMarqueeEnabled(bool value) {
    co_await setFlag(m_marquee, value, kMarqueeKey);
    Q_EMIT changed();
}
QCoro::Task<> GlyphService::setMatrixVisualizerEnabled(bool value) {
    co_await setFlag(m_visualizer, value, kVisualizerKey);
    Q_EMIT changed();
}

QCoro::Task<> GlyphService::togglePulseZone(QString id) {
    if (m_zones.contains(id)) {
        // The last active zone cannot be removed: with only E active, toggling E leaves the list
        // as it is, though it is still stored and announced.
        if (m_zones.size() > 1) m_zones.removeAll(id);
    } else {
        m_zones.append(id);
    }
    SettingsStore::instance().setStringList(QLatin1String(kPulseZonesKey), m_zones);
    Q_EMIT changed();
    co_await syncPulseZones(m_zones);
}

void GlyphService::openGlyphSettings() { call("openGlyphSettings"); }

bool GlyphService::requestBatteryOptimization() {
    const std::optional<QVariant> answer = call("requestBatteryOptimization");
    // Only a real boolean true counts; no answer, the number 1 or the text "true" gives false.
    return answer && answer->typeId() == QMetaType::Bool && answer->toBool();
}

// Maps names from the page to the hooks. An unknown name does nothing, and "turnOff" here runs the
// hook, not the channel command of that name.
void GlyphService::runHook(const QString& name) {
    if (name == QLatin1String("testFlash")) testFlash();
    else if (name == QLatin1String("lightAll")) lightAll();
    else if (name == QLatin1String("turnOff")) turnOff();
    else if (name == QLatin1String("previewProgress")) previewProgress();
}

}  // namespace sorvane

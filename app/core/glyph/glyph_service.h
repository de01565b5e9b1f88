#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace sorvane {

// The glyph lights of Nothing phones: the settings the page shows, kept in the settings store and
// read back at start, and the application's end of the "com.sorvane.app/glyph" channel. No device
// answers that channel on the desktop: every call fails quietly and the hooks do nothing.
class GlyphService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE writeEnabled NOTIFY changed)
    Q_PROPERTY(bool progressEnabled READ progressEnabled WRITE writeProgressEnabled NOTIFY changed)
    Q_PROPERTY(bool beatPulseEnabled READ beatPulseEnabled WRITE writeBeatPulseEnabled NOTIFY changed)
    Q_PROPERTY(bool matrixMarqueeEnabled READ matrixMarqueeEnabled WRITE writeMatrixMarqueeEnabled NOTIFY changed)
    Q_PROPERTY(bool matrixVisualizerEnabled READ matrixVisualizerEnabled WRITE writeMatrixVisualizerEnabled NOTIFY changed)
    Q_PROPERTY(QStringList pulseZones READ pulseZones NOTIFY changed)
    Q_PROPERTY(QString deviceModel READ deviceModel NOTIFY changed)
    // Whether a device answered the channel since start (never on the desktop).
    Q_PROPERTY(bool deviceConnected READ deviceConnected NOTIFY changed)

public:
    static constexpr const char* kChannel = "com.sorvane.app/glyph";
    static constexpr const char* kEnabledKey = "glyph_enabled";
    static constexpr const char* kProgressKey = "glyph_progress";
    static constexpr const char* kBeatPulseKey = "glyph_beat_pulse";
    static constexpr const char* kPulseZonesKey = "glyph_pulse_zones";
    static constexpr const char* kMarqueeKey = "glyph_matrix_marquee";
    static constexpr const char* kVisualizerKey = "glyph_matrix_viz";

    // A method call on the channel: the answer, or empty when nothing handled it.
    using Channel = std::function<std::optional<QVariant>(const QString& method)>;

    static GlyphService& instance();
    static void resetInstance();

    // Reads the stored settings (a restart keeps the user's choices).
    QCoro::Task<> init();

    bool enabled() const { return m_enabled; }
    bool progressEnabled() const { return m_progress; }
    bool beatPulseEnabled() const { return m_beatPulse; }
    bool matrixMarqueeEnabled() const { return m_marquee; }
    bool matrixVisualizerEnabled() const { return m_visualizer; }
    QStringList pulseZones() const { return m_zones; }
    QString deviceModel() const { return m_deviceModel; }
    bool deviceConnected() const { return m_deviceConnected; }
    Q_INVOKABLE bool isZoneActive(const QString& id) const { return m_zones.contains(id); }

    QCoro::Task<> setEnabled(bool value);
    QCoro::Task<> setProgressEnabled(bool value);
    QCoro::Task<> setBeatPulseEnabled(bool value);
    QCoro::Task<> setMatrixMarqueeEnabled(bool value);
    QCoro::Task<> setMatrixVisualizerEnabled(bool value);
    QCoro::Task<> togglePulseZone(QString id);

    Q_INVOKABLE void openGlyphSettings();
    Q_INVOKABLE bool requestBatteryOptimization();

    // The player's and the page's hooks: nothing to light on the desktop.
    QCoro::Task<> onTrackChanged(const QString&, const QString&) { co_return; }
    QCoro::Task<> onResumeWithoutTrack() { co_return; }
    QCoro::Task<> turnOff() { co_return; }
    QCoro::Task<> onProgress() { co_return; }
    QCoro::Task<> syncPulseZones(const QStringList&) { co_return; }
    QCoro::Task<> testFlash() { co_return; }
    QCoro::Task<> lightAll() { co_return; }
    QCoro::Task<> previewProgress() { co_return; }
    QCoro::Task<> testMatrixMarquee() { co_return; }
    Q_INVOKABLE void toggleZone(const QString& id) { togglePulseZone(id); }
    Q_INVOKABLE void runHook(const QString& name);

    // Tests listen on the channel in place of a phone.
    void setChannel(Channel channel) { m_channel = std::move(channel); }

private:
    GlyphService();
    std::optional<QVariant> call(const char* method);
    void writeEnabled(bool v) { setEnabled(v); }
    void writeProgressEnabled(bool v) { setProgressEnabled(v); }
    void writeBeatPulseEnabled(bool v) { setBeatPulseEnabled(v); }
    void writeMatrixMarqueeEnabled(bool v) { setMatrixMarqueeEnabled(v); }
    void writeMatrixVisualizerEnabled(bool v) { setMatrixVisualizerEnabled(v); }
    QCoro::Task<> setFlag(bool& field, bool value, const char* key);

    bool m_enabled = false;
    bool m_progress = true;
    bool m_beatPulse = true;
    bool m_marquee = true;
    bool m_visualizer = true;
    QStringList m_zones{QStringLiteral("E")};
    QString m_deviceModel;
    bool m_deviceConnected = false;
    Channel m_channel;
};

}  // namespace sorvane

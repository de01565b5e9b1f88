#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace sorvane {

// The look of the player and a handful of playback and library options shown beside it. Every key is
// read with the "tavrine_" fallback; writes go to the "sorvane_" key only. Setters assign and
// notify before they store, so views follow at once.
class PlayerUiService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QString layout READ layout NOTIFY changed)
    Q_PROPERTY(QString sliderStyle READ sliderStyle NOTIFY changed)
    Q_PROPERTY(bool enableHitmoFallback READ enableHitmoFallback NOTIFY changed)
    Q_PROPERTY(bool enableVolumeFade READ enableVolumeFade NOTIFY changed)
    Q_PROPERTY(bool enableCrossfade READ enableCrossfade NOTIFY changed)
    Q_PROPERTY(int volumeFadeDurationMs READ volumeFadeDurationMs NOTIFY changed)
    Q_PROPERTY(double playerBackgroundOpacity READ playerBackgroundOpacity NOTIFY changed)
    Q_PROPERTY(bool splitDualVocals READ splitDualVocals NOTIFY changed)
    Q_PROPERTY(bool showExplicitBadge READ showExplicitBadge NOTIFY changed)
    Q_PROPERTY(bool highAudioQuality READ highAudioQuality NOTIFY changed)
    Q_PROPERTY(bool volumeNormalization READ volumeNormalization NOTIFY changed)
    Q_PROPERTY(bool recursiveFolderScan READ recursiveFolderScan NOTIFY changed)
    Q_PROPERTY(bool autoRescanOnLaunch READ autoRescanOnLaunch NOTIFY changed)

public:
    static constexpr const char* kLayoutKey = "sorvane_player_layout";
    static constexpr const char* kSliderStyleKey = "sorvane_player_slider_style";
    static constexpr const char* kHitmoFallbackKey = "sorvane_enable_hitmo_fallback";
    static constexpr const char* kVolumeFadeKey = "sorvane_enable_volume_fade";
    static constexpr const char* kCrossfadeKey = "sorvane_enable_crossfade";
    static constexpr const char* kVolumeFadeDurationKey = "sorvane_volume_fade_duration";
    static constexpr const char* kPlayerBackgroundOpacityKey = "sorvane_player_bg_opacity";
    static constexpr const char* kSplitDualVocalsKey = "sorvane_split_dual_vocals";
    static constexpr const char* kExplicitBadgeKey = "sorvane_player_show_explicit_badge";
    static constexpr const char* kHighAudioQualityKey = "sorvane_high_audio_quality";
    static constexpr const char* kVolumeNormalizationKey = "sorvane_volume_normalization";
    static constexpr const char* kRecursiveFolderScanKey = "sorvane_recursive_folder_scan";
    static constexpr const char* kAutoRescanKey = "sorvane_auto_rescan_on_launch";

    static PlayerUiService& instance();
    // Back to the defaults of a new process (a restart in tests).
    static void resetInstance();

    QString layout() const { return m_layout; }
    QString sliderStyle() const { return m_sliderStyle; }
    bool enableHitmoFallback() const { return m_hitmoFallback; }
    bool enableVolumeFade() const { return m_volumeFade; }
    bool enableCrossfade() const { return m_crossfade; }
    int volumeFadeDurationMs() const { return m_fadeDurationMs; }
    double playerBackgroundOpacity() const { return m_backgroundOpacity; }
    bool splitDualVocals() const { return m_splitDualVocals; }
    bool showExplicitBadge() const { return m_explicitBadge; }
    bool highAudioQuality() const { return m_highQuality; }
    bool volumeNormalization() const { return m_normalization; }
    bool recursiveFolderScan() const { return m_recursiveScan; }
    bool autoRescanOnLaunch() const { return m_autoRescan; }

    // Reads every key (a missing one keeps its default) and notifies.
    QCoro::Task<> init();

    QCoro::Task<> setLayout(QString value);
    QCoro::Task<> setSliderStyle(QString value);
    QCoro::Task<> setEnableHitmoFallback(bool value);
    QCoro::Task<> setEnableVolumeFade(bool value);
    QCoro::Task<> setEnableCrossfade(bool value);
    QCoro::Task<> setVolumeFadeDurationMs(int value);
    // Clamped to 0..1.
    QCoro::Task<> setPlayerBackgroundOpacity(double value);
    QCoro::Task<> setShowExplicitBadge(bool value);
    QCoro::Task<> setHighAudioQuality(bool value);
    QCoro::Task<> setVolumeNormalization(bool value);
    QCoro::Task<> setRecursiveFolderScan(bool value);
    QCoro::Task<> setAutoRescanOnLaunch(bool value);
    // Flips at once; the value the field holds when the write runs is the one stored.
    Q_INVOKABLE void toggleDualVocals();

    // Setters by stored key, for views: answers false for a key that is not a switch of this service.
    Q_INVOKABLE bool setSwitch(const QString& key, bool value);
    Q_INVOKABLE bool switchValue(const QString& key) const;

private:
    PlayerUiService() = default;
    QCoro::Task<> setFlag(bool& field, bool value, const char* key);
    bool* flagForKey(const QString& key);

    QString m_layout = QStringLiteral("large");
    QString m_sliderStyle = QStringLiteral("thin");
    bool m_hitmoFallback = true;
    bool m_volumeFade = true;
    bool m_crossfade = true;
    int m_fadeDurationMs = 400;
    double m_backgroundOpacity = 0.35;
    bool m_splitDualVocals = true;
    bool m_explicitBadge = false;
    bool m_highQuality = true;
    bool m_normalization = true;
    bool m_recursiveScan = true;
    bool m_autoRescan = true;
};

}  // namespace sorvane

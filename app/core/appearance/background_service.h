#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane {

// The backdrop kind, stored by member name.
enum class BackgroundMode { solid, blurredArtwork, customImage, gradient };
QString backgroundModeName(BackgroundMode mode);
// solid for a name that is none of the members.
BackgroundMode backgroundModeFromName(const QString& name);

// Every setting of the window's backdrop and of the effects drawn over it (particles, cursor, custom
// cover, visualiser), the list of backdrop media used before, and what decides whether animations
// run. It stores settings only; the views draw. Setters clamp, assign, notify and then store, so a
// failed write (it reaches the caller) leaves the new value in memory and shown.
class BackgroundService : public sorvane::ObservableService {
    Q_OBJECT
    // Views write the simple settings as properties (a failed store is logged); compound ones through
    // the invokables below.
    Q_PROPERTY(QString mode READ modeName WRITE writeMode NOTIFY changed)
    Q_PROPERTY(double blurSigma READ blurSigma WRITE writeBlurSigma NOTIFY changed)
    Q_PROPERTY(double dimOpacity READ dimOpacity WRITE writeDimOpacity NOTIFY changed)
    Q_PROPERTY(bool glassEnabled READ glassEnabled WRITE writeGlassEnabled NOTIFY changed)
    Q_PROPERTY(double glassOpacity READ glassOpacity WRITE writeGlassOpacity NOTIFY changed)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity WRITE writeBackgroundOpacity NOTIFY changed)
    Q_PROPERTY(QString customImagePath READ customImagePathText NOTIFY changed)
    Q_PROPERTY(bool isCustomMediaVideo READ isCustomMediaVideo NOTIFY changed)
    Q_PROPERTY(bool isCustomMediaGif READ isCustomMediaGif NOTIFY changed)
    Q_PROPERTY(double backgroundSpeed READ backgroundSpeed WRITE writeBackgroundSpeed NOTIFY changed)
    Q_PROPERTY(QString particleEffect READ particleEffect WRITE writeParticleEffect NOTIFY changed)
    Q_PROPERTY(int particleDensity READ particleDensity WRITE writeParticleDensity NOTIFY changed)
    Q_PROPERTY(double particleSpeed READ particleSpeed WRITE writeParticleSpeed NOTIFY changed)
    Q_PROPERTY(bool particleOverlayAll READ particleOverlayAll WRITE writeParticleOverlayAll NOTIFY changed)
    Q_PROPERTY(QString customParticleImagePath READ customParticleImagePathText NOTIFY changed)
    Q_PROPERTY(double customParticleSize READ customParticleSize WRITE writeCustomParticleSize NOTIFY changed)
    Q_PROPERTY(QString customParticleType READ customParticleType WRITE writeCustomParticleType NOTIFY changed)
    Q_PROPERTY(QString cursorPath READ cursorPathText NOTIFY changed)
    Q_PROPERTY(double cursorHotspotX READ cursorHotspotX NOTIFY changed)
    Q_PROPERTY(double cursorHotspotY READ cursorHotspotY NOTIFY changed)
    Q_PROPERTY(double cursorSize READ cursorSize NOTIFY changed)
    Q_PROPERTY(QString customCoverPath READ customCoverPathText NOTIFY customCoverChanged)
    Q_PROPERTY(double customCoverSpeed READ customCoverSpeed NOTIFY customCoverChanged)
    Q_PROPERTY(bool customCoverOverrideAll READ customCoverOverrideAll NOTIFY customCoverChanged)
    Q_PROPERTY(QString visualizerStyle READ visualizerStyle WRITE writeVisualizerStyle NOTIFY changed)
    Q_PROPERTY(QString visualizerImagePath READ visualizerImagePathText NOTIFY changed)
    Q_PROPERTY(bool visualizerImagePulse READ visualizerImagePulse NOTIFY changed)
    // Power saving: animations hold still while the window is unfocused or minimised.
    Q_PROPERTY(bool pauseAnimationsOnBlur READ pauseAnimationsOnBlur WRITE writePauseAnimationsOnBlur NOTIFY changed)
    // The user's own pause of every animation.
    Q_PROPERTY(bool isBackgroundPaused READ isBackgroundPaused WRITE writeBackgroundPaused NOTIFY changed)
    Q_PROPERTY(QStringList savedBackgrounds READ savedBackgrounds NOTIFY changed)
    Q_PROPERTY(bool isFocused READ isFocused NOTIFY changed)
    Q_PROPERTY(bool isMinimized READ isMinimized NOTIFY changed)
    Q_PROPERTY(bool isBackdropBright READ isBackdropBright WRITE setBackdropBrightness NOTIFY changed)
    // The freeze rule every animated view follows: paused by the user, or by power saving while the
    // window is unfocused or minimised.
    Q_PROPERTY(bool animationsFrozen READ animationsFrozen NOTIFY animationsFrozenChanged)

public:
    static constexpr const char* kModeKey = "sorvane_bg_mode";
    static constexpr const char* kBlurKey = "sorvane_bg_blur";
    static constexpr const char* kDimKey = "sorvane_bg_dim";
    static constexpr const char* kGlassEnabledKey = "sorvane_panel_glass_enabled";
    static constexpr const char* kGlassOpacityKey = "sorvane_panel_glass_opacity";
    static constexpr const char* kOpacityKey = "sorvane_bg_opacity";
    static constexpr const char* kWindowOpacityKey = "sorvane_window_opacity";
    static constexpr const char* kImagePathKey = "sorvane_bg_image_path";
    static constexpr const char* kSpeedKey = "sorvane_bg_speed";
    static constexpr const char* kParticleEffectKey = "sorvane_particle_effect";
    static constexpr const char* kParticleDensityKey = "sorvane_particle_density";
    static constexpr const char* kParticleSpeedKey = "sorvane_particle_speed";
    static constexpr const char* kParticleOverlayAllKey = "sorvane_particle_overlay_all";
    static constexpr const char* kParticleImagePathKey = "sorvane_custom_particle_image_path";
    static constexpr const char* kParticleSizeKey = "sorvane_custom_particle_size";
    static constexpr const char* kParticleTypeKey = "sorvane_custom_particle_type";
    static constexpr const char* kCursorPathKey = "sorvane_cursor_path";
    static constexpr const char* kCursorHotspotXKey = "sorvane_cursor_hotspot_x";
    static constexpr const char* kCursorHotspotYKey = "sorvane_cursor_hotspot_y";
    static constexpr const char* kCursorSizeKey = "sorvane_cursor_size";
    static constexpr const char* kCoverPathKey = "sorvane_custom_cover_path";
    static constexpr const char* kCoverSpeedKey = "sorvane_custom_cover_speed";
    static constexpr const char* kCoverOverrideAllKey = "sorvane_custom_cover_override_all";
    static constexpr const char* kVisualizerStyleKey = "sorvane_visualizer_style";
    static constexpr const char* kVisualizerImagePathKey = "sorvane_visualizer_image_path";
    static constexpr const char* kVisualizerImagePulseKey = "sorvane_visualizer_image_pulse";
    static constexpr const char* kPauseOnBlurKey = "sorvane_pause_animations_blur";
    static constexpr const char* kPausedKey = "sorvane_bg_paused";
    static constexpr const char* kSavedBackgroundsKey = "sorvane_saved_backgrounds_list";
    // Newest first; the oldest entries fall off past this many, so the list (stored whole on every
    // change) stays small however many themes are applied.
    static constexpr int kSavedBackgroundsLimit = 24;

    static BackgroundService& instance();
    // Back to the defaults of a new process (a restart in tests).
    static void resetInstance();

    BackgroundMode mode() const { return m_mode; }
    QString modeName() const { return backgroundModeName(m_mode); }
    double blurSigma() const { return m_blurSigma; }
    double dimOpacity() const { return m_dimOpacity; }
    bool glassEnabled() const { return m_glassEnabled; }
    double glassOpacity() const { return m_glassOpacity; }
    double backgroundOpacity() const { return m_backgroundOpacity; }
    const std::optional<QString>& customImagePath() const { return m_customImagePath; }
    QString customImagePathText() const { return m_customImagePath.value_or(QString()); }
    double backgroundSpeed() const { return m_backgroundSpeed; }
    QString particleEffect() const { return m_particleEffect; }
    int particleDensity() const { return m_particleDensity; }
    double particleSpeed() const { return m_particleSpeed; }
    bool particleOverlayAll() const { return m_particleOverlayAll; }
    const std::optional<QString>& customParticleImagePath() const { return m_particleImagePath; }
    QString customParticleImagePathText() const { return m_particleImagePath.value_or(QString()); }
    double customParticleSize() const { return m_particleSize; }
    QString customParticleType() const { return m_particleType; }
    const std::optional<QString>& cursorPath() const { return m_cursorPath; }
    QString cursorPathText() const { return m_cursorPath.value_or(QString()); }
    double cursorHotspotX() const { return m_cursorHotspotX; }
    double cursorHotspotY() const { return m_cursorHotspotY; }
    double cursorSize() const { return m_cursorSize; }
    const std::optional<QString>& customCoverPath() const { return m_coverPath; }
    QString customCoverPathText() const { return m_coverPath.value_or(QString()); }
    double customCoverSpeed() const { return m_coverSpeed; }
    bool customCoverOverrideAll() const { return m_coverOverrideAll; }
    QString visualizerStyle() const { return m_visualizerStyle; }
    const std::optional<QString>& visualizerImagePath() const { return m_visualizerImagePath; }
    QString visualizerImagePathText() const { return m_visualizerImagePath.value_or(QString()); }
    bool visualizerImagePulse() const { return m_visualizerImagePulse; }
    bool pauseAnimationsOnBlur() const { return m_pauseOnBlur; }
    // The switch as a view sets it: stored in the background, failures logged.
    void writePauseAnimationsOnBlur(bool v);
    bool isBackgroundPaused() const { return m_paused; }
    // A copy; callers cannot change the service's list.
    QStringList savedBackgrounds() const { return m_savedBackgrounds; }
    bool isFocused() const { return m_focused; }
    bool isMinimized() const { return m_minimized; }
    bool isBackdropBright() const { return m_backdropBright; }

    bool isCustomMediaVideo() const;
    bool isCustomMediaGif() const;
    bool animationsFrozen() const { return m_paused || (m_pauseOnBlur && (!m_focused || m_minimized)); }

    // Loads every key (with the "tavrine_" fallback, the saved list excepted); never fails.
    QCoro::Task<> init();

    QCoro::Task<> setMode(BackgroundMode mode);
    QCoro::Task<> setBlurSigma(double value);
    QCoro::Task<> setDimOpacity(double value);
    QCoro::Task<> setGlassEnabled(bool value);
    QCoro::Task<> setGlassOpacity(double value);        // 0 .. 1
    QCoro::Task<> setBackgroundOpacity(double value);   // 0.05 .. 1
    QCoro::Task<> setBackgroundSpeed(double value);     // 0.1 .. 4
    // A new path goes to the front of the saved list.
    QCoro::Task<> setCustomImagePath(std::optional<QString> path);
    QCoro::Task<> setParticleEffect(QString effect);
    QCoro::Task<> setParticleDensity(int value);        // 10 .. 500
    QCoro::Task<> setParticleSpeed(double value);       // 0.2 .. 5
    QCoro::Task<> setParticleOverlayAll(bool value);
    // A path switches the effect to "custom"; none leaves the effect as it is.
    QCoro::Task<> setCustomParticleImagePath(std::optional<QString> path);
    QCoro::Task<> setCustomParticleSize(double value);  // 8 .. 64
    QCoro::Task<> setCustomParticleType(QString type);
    QCoro::Task<> setCursor(std::optional<QString> path, std::optional<double> hotspotX = std::nullopt,
                            std::optional<double> hotspotY = std::nullopt, std::optional<double> size = std::nullopt);
    QCoro::Task<> setCustomCover(std::optional<QString> path, std::optional<double> speed = std::nullopt,
                                 std::optional<bool> overrideAll = std::nullopt);
    QCoro::Task<> setVisualizerStyle(QString style);
    QCoro::Task<> setVisualizerImage(std::optional<QString> path, std::optional<bool> pulse = std::nullopt);
    QCoro::Task<> setPauseAnimationsOnBlur(bool value);
    QCoro::Task<> setBackgroundPaused(bool value);
    QCoro::Task<> removeSavedBackground(QString path);

    // Not stored; each notifies only when a value really changed.
    Q_INVOKABLE void setBackdropBrightness(bool bright);
    void setWindowState(std::optional<bool> isFocused, std::optional<bool> isMinimized);

    // For views: an empty text is none. Failures of the store are logged.
    Q_INVOKABLE void applyCustomImagePath(const QString& path);
    Q_INVOKABLE void applyCustomParticleImagePath(const QString& path);
    Q_INVOKABLE void applyCursor(const QString& path, double hotspotX, double hotspotY, double size);
    Q_INVOKABLE void applyCustomCover(const QString& path, double speed, bool overrideAll);
    Q_INVOKABLE void applyVisualizerImage(const QString& path, bool pulse);
    Q_INVOKABLE void forgetSavedBackground(const QString& path);
    Q_INVOKABLE void reportWindowFocus(bool focused) { setWindowState(focused, std::nullopt); }
    Q_INVOKABLE void reportWindowMinimized(bool minimized) { setWindowState(std::nullopt, minimized); }

Q_SIGNALS:
    void animationsFrozenChanged();
    // The custom cover alone, for the artwork views (which reload their picture when it moves).
    void customCoverChanged();

private:
    BackgroundService();
    void notify();
    void pushToShell();
    template <typename T, typename Store>
    QCoro::Task<> assign(T& field, T value, Store store);

    void writeMode(const QString& name);
    void writeBlurSigma(double v);
    void writeDimOpacity(double v);
    void writeGlassEnabled(bool v);
    void writeGlassOpacity(double v);
    void writeBackgroundOpacity(double v);
    void writeBackgroundSpeed(double v);
    void writeParticleEffect(const QString& v);
    void writeParticleDensity(int v);
    void writeParticleSpeed(double v);
    void writeParticleOverlayAll(bool v);
    void writeCustomParticleSize(double v);
    void writeCustomParticleType(const QString& v);
    void writeVisualizerStyle(const QString& v);
    void writeBackgroundPaused(bool v);
    QCoro::Task<> storeSavedList();

    BackgroundMode m_mode = BackgroundMode::solid;
    double m_blurSigma = 42.0;
    double m_dimOpacity = 0.55;
    bool m_glassEnabled = true;
    double m_glassOpacity = 0.62;
    double m_backgroundOpacity = 1.0;
    std::optional<QString> m_customImagePath;
    double m_backgroundSpeed = 1.0;
    QString m_particleEffect = QStringLiteral("none");
    int m_particleDensity = 80;
    double m_particleSpeed = 1.0;
    bool m_particleOverlayAll = false;
    std::optional<QString> m_particleImagePath;
    double m_particleSize = 24.0;
    QString m_particleType = QStringLiteral("fall");
    std::optional<QString> m_cursorPath;
    double m_cursorHotspotX = 0.0;
    double m_cursorHotspotY = 0.0;
    double m_cursorSize = 28.0;
    std::optional<QString> m_coverPath;
    double m_coverSpeed = 1.0;
    bool m_coverOverrideAll = false;
    QString m_visualizerStyle = QStringLiteral("bars");
    std::optional<QString> m_visualizerImagePath;
    bool m_visualizerImagePulse = true;
    bool m_pauseOnBlur = false;
    bool m_paused = false;
    QStringList m_savedBackgrounds;
    bool m_focused = true;
    bool m_minimized = false;
    bool m_backdropBright = false;
    bool m_frozen = false;
};

}  // namespace sorvane

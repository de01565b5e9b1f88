#pragma once

#include "core/models/track.h"
#include "core/platform/loopback_http.h"
#include "core/platform/observable_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace sorvane {

class AudioPlayerService;

// The thirteen overlay settings as the setters keep them.
struct ObsWidgetSettings {
    bool enabled = true;
    QString style = QStringLiteral("glass");
    double scale = 1.0;
    double opacity = 0.9;
    QString bgColor = QStringLiteral("rgba(14, 14, 18, 0.85)");
    bool pausedOpacityEnabled = true;
    double pausedOpacity = 0.7;
    bool showProgress = true;
    bool showEqualizer = true;
    bool showBadge = true;
    double borderRadius = 18.0;
    double blurAmount = 18.0;
    int autoHideSeconds = 0;
};

// What the feed reads of the player at each request.
struct ObsPlayback {
    std::optional<Track> track;
    bool isPlaying = false;
    qint64 positionUs = 0;
    qint64 durationUs = 0;
};

// The overlay for streaming software: a small HTTP server on 127.0.0.1 (first free port of
// 19847..19856) with the overlay page, its JSON feed and the current cover, and the thirteen overlay
// settings the settings page binds to.
//
// Only requests whose Host names this server (localhost or 127.0.0.1 with its port) are answered,
// and no answer allows other origins: the page reads the feed from its own origin, while a page
// elsewhere, or one reaching the port under a name of its own, learns nothing of what the user plays.
// The cover answer serves only the current track's artwork, and only from the application's own
// artwork folders, the local track's embedded picture or the web, labelled with the type its bytes
// show.
class ObsWidgetService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE writeEnabled NOTIFY changed)
    Q_PROPERTY(QString style READ style WRITE writeStyle NOTIFY changed)
    Q_PROPERTY(double scale READ scale WRITE writeScale NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity WRITE writeOpacity NOTIFY changed)
    Q_PROPERTY(QString bgColor READ bgColor WRITE writeBgColor NOTIFY changed)
    Q_PROPERTY(bool pausedOpacityEnabled READ pausedOpacityEnabled WRITE writePausedOpacityEnabled NOTIFY changed)
    Q_PROPERTY(double pausedOpacity READ pausedOpacity WRITE writePausedOpacity NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress WRITE writeShowProgress NOTIFY changed)
    Q_PROPERTY(bool showEqualizer READ showEqualizer WRITE writeShowEqualizer NOTIFY changed)
    Q_PROPERTY(bool showBadge READ showBadge WRITE writeShowBadge NOTIFY changed)
    Q_PROPERTY(double borderRadius READ borderRadius WRITE writeBorderRadius NOTIFY changed)
    Q_PROPERTY(double blurAmount READ blurAmount WRITE writeBlurAmount NOTIFY changed)
    Q_PROPERTY(int autoHideSeconds READ autoHideSeconds WRITE writeAutoHideSeconds NOTIFY changed)
    Q_PROPERTY(int port READ port NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString overlayAddress READ overlayAddress NOTIFY changed)

public:
    static constexpr quint16 kFirstPort = 19847;
    static constexpr quint16 kLastPort = 19856;
    static constexpr int kMaxHeadBytes = 16 * 1024;
    static constexpr int kDirectCoverTimeoutMs = 2000;
    static constexpr int kProxyCoverTimeoutMs = 6000;

    static constexpr const char* kEnabledKey = "sorvane_obs_widget_enabled";
    static constexpr const char* kStyleKey = "sorvane_obs_widget_style";
    static constexpr const char* kScaleKey = "sorvane_obs_widget_scale";
    static constexpr const char* kOpacityKey = "sorvane_obs_widget_opacity";
    static constexpr const char* kBgColorKey = "sorvane_obs_widget_bg_color";
    static constexpr const char* kPausedOpacityEnabledKey = "sorvane_obs_widget_paused_opacity_enabled";
    static constexpr const char* kPausedOpacityKey = "sorvane_obs_widget_paused_opacity";
    static constexpr const char* kShowProgressKey = "sorvane_obs_widget_show_progress";
    static constexpr const char* kShowEqualizerKey = "sorvane_obs_widget_show_equalizer";
    static constexpr const char* kShowBadgeKey = "sorvane_obs_widget_show_badge";
    static constexpr const char* kBorderRadiusKey = "sorvane_obs_widget_border_radius";
    static constexpr const char* kBlurAmountKey = "sorvane_obs_widget_blur_amount";
    static constexpr const char* kAutoHideKey = "sorvane_obs_widget_auto_hide_sec";

    using PlaybackReader = std::function<ObsPlayback()>;
    // The folders whose files the cover answer may serve (canonical or not).
    using FolderList = std::function<QStringList()>;

    static ObsWidgetService& instance();
    // Stops the server and drops the instance; the next instance() starts from the defaults.
    static void resetInstance();

    // Remembers the player, loads the settings and starts the server when enabled. Only the first
    // call does anything.
    QCoro::Task<> init(AudioPlayerService* player);
    // The same with any source of the playing state (the player's, or a test's).
    QCoro::Task<> init(PlaybackReader reader);

    const ObsWidgetSettings& settings() const { return m_settings; }
    bool enabled() const { return m_settings.enabled; }
    QString style() const { return m_settings.style; }
    double scale() const { return m_settings.scale; }
    double opacity() const { return m_settings.opacity; }
    QString bgColor() const { return m_settings.bgColor; }
    bool pausedOpacityEnabled() const { return m_settings.pausedOpacityEnabled; }
    double pausedOpacity() const { return m_settings.pausedOpacity; }
    bool showProgress() const { return m_settings.showProgress; }
    bool showEqualizer() const { return m_settings.showEqualizer; }
    bool showBadge() const { return m_settings.showBadge; }
    double borderRadius() const { return m_settings.borderRadius; }
    double blurAmount() const { return m_settings.blurAmount; }
    int autoHideSeconds() const { return m_settings.autoHideSeconds; }

    // 19847 until a bind succeeds, then the last bound port (kept after a stop).
    int port() const { return m_port; }
    bool isRunning() const { return m_server != nullptr; }
    // "http://localhost:<port>/obs": the address the streaming software loads.
    QString overlayAddress() const;

    // Each changes the field (as the settings keep it), notifies, then stores the key.
    QCoro::Task<> setEnabled(bool value);
    QCoro::Task<> setStyle(QString value);
    QCoro::Task<> setScale(double value);
    QCoro::Task<> setOpacity(double value);
    QCoro::Task<> setBgColor(QString value);
    QCoro::Task<> setPausedOpacityEnabled(bool value);
    QCoro::Task<> setPausedOpacity(double value);
    QCoro::Task<> setShowProgress(bool value);
    QCoro::Task<> setShowEqualizer(bool value);
    QCoro::Task<> setShowBadge(bool value);
    QCoro::Task<> setBorderRadius(double value);
    QCoro::Task<> setBlurAmount(double value);
    QCoro::Task<> setAutoHideSeconds(int value);

    // Binds the first free port of the range; nothing when a server runs. Binding is synchronous, so
    // starts and stops never overlap and the last setEnabled decides.
    QCoro::Task<> startServer();
    QCoro::Task<> stopServer();
    // Closes the server and its connections now (the shut-down sequence).
    void stopNow();

    void setArtworkFolders(FolderList folders) { m_artworkFolders = std::move(folders); }

    // Value × 100 to the nearest integer (halves away from zero), ÷ 100; and to the nearest integer.
    static double twoDecimals(double value);
    static double wholeNumber(double value);
    // The feed's "id" key: a fixed hash of the track id (nothing reads it back).
    static quint32 coverKey(const QString& trackId);
    // The built-in cover picture.
    static QByteArray fallbackCoverSvg();
    // The image type the bytes show (PNG, JPEG, GIF or WebP), empty for anything else.
    static QByteArray rasterImageType(const QByteArray& bytes);

private:
    struct Cover {
        QString artwork;
        QByteArray bytes;
        QByteArray type;
    };

    ObsWidgetService();
    void loadSettings();
    template <class T>
    QCoro::Task<> change(T& field, T value, const char* key);
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    QCoro::Task<> handleRequest(QPointer<QTcpSocket> socket, loopbackhttp::RequestHead request);
    QCoro::Task<> route(QPointer<QTcpSocket> socket, const loopbackhttp::RequestHead& request);
    QByteArray feedJson() const;
    QCoro::Task<std::optional<Cover>> findCover(Track track);
    QCoro::Task<std::optional<Cover>> fetchCover(QString artwork, QString address, int timeoutMs);
    std::optional<QString> servableLocalPath(const QString& path) const;
    void logRefusal(const QString& artwork, const QString& line);
    void respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body);
    ObsPlayback playback() const;

    void writeEnabled(bool v) { setEnabled(v); }
    void writeStyle(const QString& v) { setStyle(v); }
    void writeScale(double v) { setScale(v); }
    void writeOpacity(double v) { setOpacity(v); }
    void writeBgColor(const QString& v) { setBgColor(v); }
    void writePausedOpacityEnabled(bool v) { setPausedOpacityEnabled(v); }
    void writePausedOpacity(double v) { setPausedOpacity(v); }
    void writeShowProgress(bool v) { setShowProgress(v); }
    void writeShowEqualizer(bool v) { setShowEqualizer(v); }
    void writeShowBadge(bool v) { setShowBadge(v); }
    void writeBorderRadius(double v) { setBorderRadius(v); }
    void writeBlurAmount(double v) { setBlurAmount(v); }
    void writeAutoHideSeconds(int v) { setAutoHideSeconds(v); }

    ObsWidgetSettings m_settings;
    bool m_initialized = false;
    PlaybackReader m_playback;
    FolderList m_artworkFolders;
    int m_port = kFirstPort;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // The one-entry cover cache.
    std::optional<Cover> m_cachedCover;
    // The artwork last refused, so a page asking every second logs it once.
    QString m_refusedArtwork;
};

// The overlay page for the stored settings and the page address's query.
QByteArray buildObsWidgetPage(const ObsWidgetSettings& settings, const QByteArray& rawQuery);

}  // namespace sorvane

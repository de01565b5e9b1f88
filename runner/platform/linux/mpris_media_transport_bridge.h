#pragma once

#include "media_transport_bridge.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace sorvane::runner {

inline constexpr const char* kMprisServiceName = "org.mpris.MediaPlayer2.sorvane";
inline constexpr const char* kMprisObjectPath = "/org/mpris/MediaPlayer2";

class MprisMediaTransportBridge;

// What the bus sees of the bridge; its adaptors export the two MPRIS interfaces.
class MprisPlayerObject : public QObject {
    Q_OBJECT
public:
    explicit MprisPlayerObject(MprisMediaTransportBridge& bridge) : m_bridge(bridge) {}
    MprisMediaTransportBridge& bridge() const { return m_bridge; }

private:
    MprisMediaTransportBridge& m_bridge;
};

// MPRIS 2 media controls on the session bus (desktop media applets, media keys, playerctl). Control
// requests come in on the main thread and are handed on from the next turn of the event loop, so a
// D-Bus reply never waits on the application.
class MprisMediaTransportBridge final : public MediaTransportBridge {
public:
    explicit MprisMediaTransportBridge(QWindow* window, QDBusConnection connection = QDBusConnection::sessionBus());
    ~MprisMediaTransportBridge() override;

    bool initialize() override;
    void updateTrack(const QString& title, const QString& artist, const QString& album, const QString& artworkUrl,
                     qint64 durationMs, qint64 positionMs, bool isPlaying) override;
    void updatePlaybackState(bool isPlaying, qint64 positionMs) override;
    void clear() override;

    // The bus name taken, empty until initialize() succeeded.
    QString serviceName() const { return m_serviceName; }

    // Artwork addresses that may reach the desktop: http(s) and files on this machine; an absolute
    // path becomes a file address. Anything else gives an empty address.
    static QString artworkAddress(const QString& artworkUrl);

    // For the adaptors.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qint64 positionUs() const;
    bool controlsEnabled() const { return m_enabled; }
    void requestButton(MediaButton button);
    void requestPlayPause();
    void requestSeek(qint64 offsetUs);
    void requestSetPosition(const QDBusObjectPath& trackId, qint64 positionUs);

private:
    enum class Status { Stopped, Playing, Paused };

    qint64 currentPositionMs() const;
    void setPosition(qint64 positionMs, bool playing);
    void notifyPlayerProperties(const QVariantMap& changed);
    void emitSeeked();

    QPointer<QWindow> m_window;
    QDBusConnection m_connection;
    MprisPlayerObject m_object;
    bool m_registered = false;
    bool m_enabled = false;
    QString m_serviceName;

    Status m_status = Status::Stopped;
    QString m_title, m_artist, m_album, m_artUrl;
    bool m_hasTrack = false;
    quint64 m_trackNumber = 0;
    qint64 m_positionMs = 0;
    QElapsedTimer m_positionClock;  // runs from the last reported position while playing
};

}  // namespace sorvane::runner

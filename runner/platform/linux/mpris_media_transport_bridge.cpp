/*
 * Presents the player on D-Bus under the MPRIS interfaces. The bridge holds the state, and two
 * adaptors on m_object expose it to clients. Updates from the application change that state and
 * then send PropertiesChanged, or Seeked after a jump. Client requests go the other way: they are
 * posted to the event loop and reach the callbacks through dispatchButton and dispatchSeek. The
 * application deals in milliseconds and the bus in microseconds, with the conversion made here.
 * Updates have no effect until initialize has registered the object.
 */
#include "mpris_media_transport_bridge.h"

#include "platform/desktop_identity.h"
#include "core/platform/media_time.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdlib>

namespace sorvane::runner {
namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kNoTrackPath = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// Reported positions closer than this to where playback should be are taken as the same position;
// a larger difference is a seek that clients only learn of through the Seeked signal.
constexpr qint64 kSeekToleranceMs = 1000;

}  // namespace

// Fixed answers for the interface every MPRIS player must have. CanQuit and CanRaise are false, so
// Quit and Raise are present but do nothing.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ falseValue)
    Q_PROPERTY(bool CanRaise READ falseValue)
    Q_PROPERTY(bool HasTrackList READ falseValue)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ emptyList)
    Q_PROPERTY(QStringList SupportedMimeTypes READ emptyList)
public:
    explicit MprisRootAdaptor(MprisPlayerObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool falseValue() const { return false; }
    QString identity() const { return QStringLiteral("Sorvane"); }
    QString desktopEntry() const { return QString::fromLatin1(kApplicationId); }
    QStringList emptyList() const { return {}; }

public Q_SLOTS:
    void Raise() {}
    void Quit() {}
};

// Keeps no copies of the player's state: each read asks the bridge, so Position is current at the
// moment of the call.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ enabled)
    Q_PROPERTY(bool CanGoPrevious READ enabled)
    Q_PROPERTY(bool CanPlay READ enabled)
    Q_PROPERTY(bool CanPause READ enabled)
    Q_PROPERTY(bool CanSeek READ enabled)
    Q_PROPERTY(bool CanControl READ enabled)
public:
    // The reference stays valid because the adaptor is a child of m_object, itself a member of the
    // bridge.
    explicit MprisPlayerAdaptor(MprisPlayerObject* parent) : QDBusAbstractAdaptor(parent), m_bridge(parent->bridge()) {}

    QString playbackStatus() const { return m_bridge.playbackStatus(); }
    QVariantMap metadata() const { return m_bridge.metadata(); }
    qlonglong position() const { return m_bridge.positionUs(); }
    bool enabled() const { return m_bridge.controlsEnabled(); }
    // The application owns speed and volume; the controls neither show nor change them.
    double rate() const { return 1.0; }
    void setRate(double) {}
    double volume() const { return 1.0; }
    void setVolume(double) {}

public Q_SLOTS:
    void Next() { m_bridge.requestButton(MediaButton::Next); }
    void Previous() { m_bridge.requestButton(MediaButton::Previous); }
    void Pause() { m_bridge.requestButton(MediaButton::Pause); }
    void PlayPause() { m_bridge.requestPlayPause(); }
    void Stop() { m_bridge.requestButton(MediaButton::Stop); }
    void Play() { m_bridge.requestButton(MediaButton::Play); }
    void Seek(qlonglong offset) { m_bridge.requestSeek(offset); }
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
        m_bridge.requestSetPosition(trackId, position);
    }
    // Does nothing, in keeping with the empty SupportedUriSchemes.
    void OpenUri(const QString&) {}

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    MprisMediaTransportBridge& m_bridge;
};

MprisMediaTransportBridge::MprisMediaTransportBridge(QWindow* window, QDBusConnection connection)
    : m_window(window), m_connection(std::move(connection)), m_object(*this) {
    // Both adaptors are owned by m_object as its children, hence no delete; registerObject later
    // exports them through ExportAdaptors.
    new MprisRootAdaptor(&m_object);
    new MprisPlayerAdaptor(&m_object);
}

MprisMediaTransportBridge::~MprisMediaTransportBridge() {
    m_enabled = false;
    // The name goes before the object, so clients see the player leave rather than a player
    // without its object.
    if (!m_serviceName.isEmpty()) m_connection.unregisterService(m_serviceName);
    if (m_registered) m_connection.unregisterObject(QString::fromLatin1(kMprisObjectPath));
}

// Steps already done are skipped, so a call after a failure takes up where the last one stopped.
// The object is registered before the name, so a client that sees the name appear finds the object
// there. If neither name can be had, the object stays registered and updates still go out, but
// m_enabled is not set.
bool MprisMediaTransportBridge::initialize() {
    if (!m_connection.isConnected()) return false;
    if (!m_registered) {
        m_registered = m_connection.registerObject(QString::fromLatin1(kMprisObjectPath), &m_object,
                                                   QDBusConnection::ExportAdaptors);
        if (!m_registered) return false;
    }
    if (m_serviceName.isEmpty()) {
        const QString name = QString::fromLatin1(kMprisServiceName);
        // A second running copy takes the instance name that MPRIS clients also look for.
        const QString instanceName = name + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
        if (m_connection.registerService(name))
            m_serviceName = name;
        else if (m_connection.registerService(instanceName))
            m_serviceName = instanceName;
        else
            return false;
    }
    m_enabled = true;
    return true;
}

// Gives an encoded address, or an empty string for what cannot be used; metadata then leaves the
// artwork out. A relative name such as cover.jpg has no scheme and so gives an empty string.
QString MprisMediaTransportBridge::artworkAddress(const QString& artworkUrl) {
    const QString text = artworkUrl.trimmed();
    if (text.isEmpty()) return {};
    if (text.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(text).toString(QUrl::FullyEncoded);
    const QUrl url(text);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url.toString(QUrl::FullyEncoded);
    // Only files on this machine: a file address naming another host would make the desktop reach out.
    if (scheme == QLatin1String("file") && (url.host().isEmpty() || url.host() == QLatin1String("localhost")) &&
        url.path().startsWith(QLatin1Char('/')))
        return url.toString(QUrl::FullyEncoded);
    return {};
}

QString MprisMediaTransportBridge::playbackStatus() const {
    switch (m_status) {
        case Status::Playing: return QStringLiteral("Playing");
        case Status::Paused: return QStringLiteral("Paused");
        case Status::Stopped: break;
    }
    return QStringLiteral("Stopped");
}

// Optional fields without a value are left out rather than sent empty. The artist goes out as a
// list even for one name, because xesam:artist is a list of strings.
QVariantMap MprisMediaTransportBridge::metadata() const {
    QVariantMap map;
    if (!m_hasTrack) {
        map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kNoTrackPath))));
        return map;
    }
    // The number grows with each new track, which gives it a path of its own and lets
    // requestSetPosition spot a stale request.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(QStringLiteral("/com/sorvane/sorvane/track/") + QString::number(m_trackNumber))));
    map.insert(QStringLiteral("xesam:title"), m_title);
    if (!m_artist.isEmpty()) map.insert(QStringLiteral("xesam:artist"), QStringList{m_artist});
    if (!m_album.isEmpty()) map.insert(QStringLiteral("xesam:album"), m_album);
    // The length is sent in microseconds: 215000 ms becomes 215000000.
    if (m_durationMs > 0) map.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong(m_durationMs * 1000)));
    if (!m_artUrl.isEmpty()) map.insert(QStringLiteral("mpris:artUrl"), m_artUrl);
    return map;
}

// Works out the position from the last report plus the time since: 60000 ms reported 2500 ms ago
// while playing gives 62500, or 61000 if the track is only that long. Time spent paused is not
// added, and a duration of 0 sets no upper limit.
qint64 MprisMediaTransportBridge::currentPositionMs() const {
    qint64 position = m_positionMs;
    if (m_status == Status::Playing && m_positionClock.isValid()) position += m_positionClock.elapsed();
    if (m_durationMs > 0) position = std::min(position, m_durationMs);
    return std::max<qint64>(position, 0);
}

qint64 MprisMediaTransportBridge::positionUs() const { return currentPositionMs() * 1000; }

void MprisMediaTransportBridge::setPosition(qint64 positionMs, bool playing) {
    m_positionMs = positionMs;
    // Restarted even when paused; currentPositionMs adds the elapsed time only while playing.
    m_positionClock.start();
    m_status = playing ? Status::Playing : Status::Paused;
}

void MprisMediaTransportBridge::updateTrack(const QString& title, const QString& artist, const QString& album,
                                            const QString& artworkUrl, qint64 durationMs, qint64 positionMs,
                                            bool isPlaying) {
    if (!m_registered) return;
    durationMs = boundedMediaMs(durationMs);
    positionMs = boundedMediaMs(positionMs);
    const bool sameTrack = m_hasTrack && title == m_title && artist == m_artist && album == m_album;
    // Measured before the fields below are overwritten, as currentPositionMs needs the old
    // position, status and duration. With 35000 expected, 35400 passes as drift and 90000 is a
    // jump; so is the same song starting again at 0.
    const bool jumped = sameTrack && std::llabs(positionMs - currentPositionMs()) > kSeekToleranceMs;
    m_durationMs = durationMs;
    // After clear m_hasTrack is false, so even the same song gets a new number.
    if (!sameTrack) ++m_trackNumber;
    m_hasTrack = true;
    m_title = title;
    m_artist = artist;
    m_album = album;
    // A track without (usable) artwork must not go on showing the previous track's picture.
    m_artUrl = artworkAddress(artworkUrl);
    setPosition(positionMs, isPlaying);
    notifyPlayerProperties({{QStringLiteral("Metadata"), metadata()}, {QStringLiteral("PlaybackStatus"), playbackStatus()}});
    if (jumped) emitSeeked();
}

void MprisMediaTransportBridge::updatePlaybackState(bool isPlaying, qint64 positionMs) {
    if (!m_registered) return;
    positionMs = boundedMediaMs(positionMs);
    const bool jumped = std::llabs(positionMs - currentPositionMs()) > kSeekToleranceMs;
    const Status before = m_status;
    setPosition(positionMs, isPlaying);
    // Only a changed status is announced; clients advance the position themselves between reports.
    if (m_status != before) notifyPlayerProperties({{QStringLiteral("PlaybackStatus"), playbackStatus()}});
    if (jumped) emitSeeked();
}

void MprisMediaTransportBridge::clear() {
    if (!m_registered) return;
    m_hasTrack = false;
    m_title.clear();
    m_artist.clear();
    m_album.clear();
    m_artUrl.clear();
    m_positionMs = 0;
    m_positionClock.invalidate();
    m_status = Status::Stopped;
    notifyPlayerProperties({{QStringLiteral("Metadata"), metadata()}, {QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

// Built by hand because QtDBus does not send PropertiesChanged for adaptor properties. The last
// list would name properties that changed without their value being sent; it is empty, as the new
// values go along.
void MprisMediaTransportBridge::notifyPlayerProperties(const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kMprisObjectPath),
                                                     QString::fromLatin1(kPropertiesInterface),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
    m_connection.send(signal);
}

void MprisMediaTransportBridge::emitSeeked() {
    // A signal emitted by an exported adaptor goes out on the bus. This must follow setPosition,
    // since it sends the position as it now stands.
    if (auto* player = m_object.findChild<MprisPlayerAdaptor*>()) Q_EMIT player->Seeked(positionUs());
}

void MprisMediaTransportBridge::requestButton(MediaButton button) {
    // Posted, so the D-Bus call need not wait for the application to act. With m_object as the
    // context, a pending call is dropped when the bridge is destroyed, and this is not used after
    // that.
    QTimer::singleShot(0, &m_object, [this, button] { dispatchButton(static_cast<int>(button)); });
}

void MprisMediaTransportBridge::requestPlayPause() {
    // The controls toggle by what they show, as a play/pause key does.
    requestButton(m_status == Status::Playing ? MediaButton::Pause : MediaButton::Play);
}

// The offset is signed and in microseconds: 5000000 asks for 5000 ms forward. Division rounds
// toward zero, so -1500 becomes -1 ms.
void MprisMediaTransportBridge::requestSeek(qint64 offsetUs) {
    if (!m_enabled) return;
    // Any client may send any number: an offset past a week is a week, which the player ends the track on.
    const MediaSeekRequest request{boundedOffsetMs(offsetUs / 1000), true};
    QTimer::singleShot(0, &m_object, [this, request] { dispatchSeek(request); });
}

void MprisMediaTransportBridge::requestSetPosition(const QDBusObjectPath& trackId, qint64 positionUs) {
    // Without a track, metadata holds the NoTrack path, which a client could send back and so pass
    // the comparison below.
    if (!m_enabled || !m_hasTrack) return;
    // A request for a track that is no longer current is stale, and one outside the track is ignored.
    if (trackId.path() != metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path()) return;
    // With a length of 215000 ms, 215000999 is still accepted, as it divides to 215000. A length
    // of 0 leaves only the check for negative values.
    if (positionUs < 0 || (m_durationMs > 0 && positionUs / 1000 > m_durationMs)) return;
    const MediaSeekRequest request{boundedMediaMs(positionUs / 1000), false};
    QTimer::singleShot(0, &m_object, [this, request] { dispatchSeek(request); });
}

std::unique_ptr<MediaTransportBridge> createMediaTransportBridge(QWindow* window) {
    return std::make_unique<MprisMediaTransportBridge>(window);
}

}  // namespace sorvane::runner

#include "mpris_media_transport_bridge.moc"

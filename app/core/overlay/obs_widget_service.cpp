/*
 * Runs a small HTTP server on the loopback interface that hands out an overlay page, a JSON feed
 * of what is playing and the cover of the current track. init() keeps a reader for the playback
 * state, loads the stored settings and starts the server if they enable it. A connection then
 * passes from onNewConnection through onReadyRead, which collects the request head, to
 * handleRequest, route and respond. The setters change m_settings at once, and the feed reads them
 * afresh for each request. Covers come from disk, from inside an audio file or from the web, and
 * the last one found stays in m_cachedCover. Coroutines that wait on a cover check a QPointer
 * afterwards, since the service or the socket may be gone by then.
 */
#include "core/overlay/obs_widget_service.h"

#include "core/account/ordered_json.h"
#include "core/appearance/theme_service.h"
#include "core/models/track_source.h"
#include "core/network_image/network_image_cache.h"
#include "core/platform/http_client.h"
#include "core/platform/loopback_http.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/storage/local_library_manager.h"
#include "core/storage/offline_manager.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtConcurrent>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace sorvane {
namespace {

constexpr const char* kLog = "[ObsWidgetService] ";

void log(const QString& line) { qDebug().noquote() << QString::fromLatin1(kLog) + line; }

QString key(const char* name) { return QString::fromLatin1(name); }

// Spotify's images are fetched through the image proxy only.
bool isSpotifyImage(const QString& address) {
    return address.contains(QLatin1String("i.scdn.co")) || address.contains(QLatin1String("scdn.co")) ||
           address.contains(QLatin1String("spotify.com"));
}

// 500 has no case of its own and shares the default, so a new status needs a case here or it goes
// out with the text for 500.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    default: return "Internal Server Error";
    }
}

// change() picks the overload through its type T. Pass a QString for text: a bare string literal
// as the value would convert to bool and choose this one.
void store(bool value, const char* name) { SettingsStore::instance().setBool(key(name), value); }
void store(const QString& value, const char* name) { SettingsStore::instance().setString(key(name), value); }
void store(double value, const char* name) { SettingsStore::instance().setDouble(key(name), value); }
void store(int value, const char* name) { SettingsStore::instance().setInt(key(name), value); }

// Expects path to be canonical already and resolves only the folder. An empty or nonexistent
// folder contains nothing.
bool isInside(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    // The closing slash keeps sibling folders apart: with the folder /a/covers, the file
    // /a/covers-old/x.png does not match, while /a/covers/x.png does. A root folder already ends
    // in a slash and gets no second one.
    return path.startsWith(canonical.endsWith(QLatin1Char('/')) ? canonical : canonical + QLatin1Char('/'));
}

}  // namespace

ObsWidgetService::ObsWidgetService() {
    // A function rather than a fixed list, so the folders are asked for again at each check and a
    // path that changes while running takes effect.
    m_artworkFolders = [] {
        QStringList folders{LocalLibraryManager::instance().coversPath(), NetworkImageCache::instance().directory()};
        if (const QString downloads = OfflineManager::instance().downloadsPath(); !downloads.isEmpty()) folders << downloads;
        return folders;
    };
}

ObsWidgetService& ObsWidgetService::instance() {
    return ServiceInstance<ObsWidgetService>::get([] { return new ObsWidgetService(); });
}

void ObsWidgetService::resetInstance() {
    if (ObsWidgetService* service = ServiceInstance<ObsWidgetService>::peek()) {
        // Stopping comes first so that the sockets are closed and changed() is emitted while the
        // object is still whole.
        service->stopNow();
        ServiceInstance<ObsWidgetService>::reset();
    }
}

// Follows the port that startServer managed to bind, so the address can differ between runs.
// stopNow leaves m_port as it was.
QString ObsWidgetService::overlayAddress() const { return QStringLiteral("http://localhost:%1/obs").arg(m_port); }

// Scales, rounds and scales back: 0.857 becomes 85.7, then 86, then 0.86. Halves round away from
// zero.
double ObsWidgetService::twoDecimals(double value) { return std::round(value * 100.0) / 100.0; }
double ObsWidgetService::wholeNumber(double value) { return std::round(value); }

// Turns a track id into a short number for the cover address in feedJson. Empty text gives the
// start value 2166136261, and "a" gives 3826002220.
quint32 ObsWidgetService::coverKey(const QString& trackId) {
    // FNV-1a over the UTF-8 text: the same number in every run.
    quint32 hash = 2166136261u;
    for (const char byte : trackId.toUtf8()) {
        // char may be signed. Without the cast a byte from 0x80 up would be sign-extended and flip
        // the upper 24 bits of the hash as well.
        hash ^= static_cast<quint8>(byte);
        // Unsigned arithmetic wraps modulo 2^32, which the algorithm relies on.
        hash *= 16777619u;
    }
    return hash;
}

// Judges by the leading bytes alone, not by a file name or a declared type. An empty result means
// no known raster format, and callers then refuse the data; SVG falls in that group.
QByteArray ObsWidgetService::rasterImageType(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return "image/png";
    if (bytes.startsWith("\xFF\xD8\xFF")) return "image/jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return "image/gif";
    // In WebP, bytes 4 to 7 hold a length that varies, so the two fixed marks around it are
    // compared separately. At least 12 bytes are needed to hold both.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "image/webp";
    return {};
}

QByteArray ObsWidgetService::fallbackCoverSvg() {
    return QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
        "<rect width=\"100\" height=\"100\" rx=\"20\" ry=\"20\" fill=\"#141419\"/>"
        "<circle cx=\"50\" cy=\"50\" r=\"32\" fill=\"#1C1C24\" stroke=\"rgba(255,255,255,0.08)\" stroke-width=\"2\"/>"
        "<path fill=\"#1DB954\" d=\"M42 34 L64 29 L64 58 A6.5 5.5 0 1 1 60 53 L60 39 L46 42 L46 62 "
        "A6.5 5.5 0 1 1 42 57 Z\"/>"
        "</svg>");
}

// ---- settings

QCoro::Task<> ObsWidgetService::init(AudioPlayerService* player) {
    // The reader may outlive the player. Once the player is destroyed the guard turns null and the
    // reader reports a default state with no track.
    QPointer<AudioPlayerService> guard(player);
    return init([guard]() {
        ObsPlayback state;
        if (!guard) return state;
        state.track = guard->currentTrack();
        state.isPlaying = guard->isPlaying();
        state.positionUs = guard->positionUs();
        state.durationUs = guard->durationUs();
        return state;
    });
}

QCoro::Task<> ObsWidgetService::init(PlaybackReader reader) {
    // Only the first call counts; a later one returns without replacing the reader. The flag is
    // set before the first co_await, so a call made while the server is starting returns as well.
    if (m_initialized) co_return;
    m_initialized = true;
    // Must be in place before the server starts, because requests read the playback state through
    // it.
    m_playback = std::move(reader);
    loadSettings();
    if (m_settings.enabled) co_await startServer();
}

// A key with no stored value leaves the default from ObsWidgetSettings in force. Values are taken
// as stored, without the rounding the setters apply, and changed() is not emitted.
void ObsWidgetService::loadSettings() {
    const SettingsStore& s = SettingsStore::instance();
    ObsWidgetSettings& v = m_settings;
    if (const auto x = s.getBool(key(kEnabledKey))) v.enabled = *x;
    if (const auto x = s.getString(key(kStyleKey))) v.style = *x;
    if (const auto x = s.getDouble(key(kScaleKey))) v.scale = *x;
    if (const auto x = s.getDouble(key(kOpacityKey))) v.opacity = *x;
    if (const auto x = s.getString(key(kBgColorKey))) v.bgColor = *x;
    if (const auto x = s.getBool(key(kPausedOpacityEnabledKey))) v.pausedOpacityEnabled = *x;
    if (const auto x = s.getDouble(key(kPausedOpacityKey))) v.pausedOpacity = *x;
    if (const auto x = s.getBool(key(kShowProgressKey))) v.showProgress = *x;
    if (const auto x = s.getBool(key(kShowEqualizerKey))) v.showEqualizer = *x;
    if (const auto x = s.getBool(key(kShowBadgeKey))) v.showBadge = *x;
    if (const auto x = s.getDouble(key(kBorderRadiusKey))) v.borderRadius = *x;
    if (const auto x = s.getDouble(key(kBlurAmountKey))) v.blurAmount = *x;
    if (const auto x = s.getInt(key(kAutoHideKey))) v.autoHideSeconds = static_cast<int>(*x);
}

// Shared path of the setters: the field is updated before changed() goes out, so listeners that
// read the settings see the new value. The field is a reference into m_settings and must belong to
// this object.
template <class T>
QCoro::Task<> ObsWidgetService::change(T& field, T value, const char* name) {
    field = value;
    Q_EMIT changed();
    store(value, name);  // a failed write leaves the value in force for this run
    co_return;
}

// The wish is stored before the server is touched, so it persists even if no port can be bound. A
// start or stop that takes effect emits changed() a second time.
QCoro::Task<> ObsWidgetService::setEnabled(bool value) {
    co_await change(m_settings.enabled, value, kEnabledKey);
    if (value)
        co_await startServer();
    else
        co_await stopServer();
}
QCoro::Task<> ObsWidgetService::setStyle(QString value) { return change(m_settings.style, value, kStyleKey); }
QCoro::Task<> ObsWidgetService::setScale(double value) { return change(m_settings.scale, twoDecimals(value), kScaleKey); }
QCoro::Task<> ObsWidgetService::setOpacity(double value) {
    return change(m_settings.opacity, twoDecimals(value), kOpacityKey);
}
QCoro::Task<> ObsWidgetService::setBgColor(QString value) { return change(m_settings.bgColor, value, kBgColorKey); }
QCoro::Task<> ObsWidgetService::setPausedOpacityEnabled(bool value) {
    return change(m_settings.pausedOpacityEnabled, value, kPausedOpacityEnabledKey);
}
QCoro::Task<> ObsWidgetService::setPausedOpacity(double value) {
    return change(m_settings.pausedOpacity, twoDecimals(value), kPausedOpacityKey);
}
QCoro::Task<> ObsWidgetService::setShowProgress(bool value) { return change(m_settings.showProgress, value, kShowProgressKey); }
QCoro::Task<> ObsWidgetService::setShowEqualizer(bool value) {
    return change(m_settings.showEqualizer, value, kShowEqualizerKey);
}
QCoro::Task<> ObsWidgetService::setShowBadge(bool value) { return change(m_settings.showBadge, value, kShowBadgeKey); }
QCoro::Task<> ObsWidgetService::setBorderRadius(double value) {
    return change(m_settings.borderRadius, wholeNumber(value), kBorderRadiusKey);
}
QCoro::Task<> ObsWidgetService::setBlurAmount(double value) {
    return change(m_settings.blurAmount, wholeNumber(value), kBlurAmountKey);
}
QCoro::Task<> ObsWidgetService::setAutoHideSeconds(int value) { return change(m_settings.autoHideSeconds, value, kAutoHideKey); }

// ---- server

QCoro::Task<> ObsWidgetService::startServer() {
    // A running server is kept, so calling this twice does not open a second port.
    if (m_server) co_return;
    // Takes the first free port in the range. If kFirstPort is taken and the next one is free,
    // m_port becomes kFirstPort + 1. With all of them taken, m_server stays null and a later call
    // tries again.
    for (quint16 port = kFirstPort; port <= kLastPort; ++port) {
        auto* server = new QTcpServer(this);
        // A port another program holds fails the bind (listeners never share a port here).
        if (!server->listen(QHostAddress::LocalHost, port)) {
            delete server;
            log(QStringLiteral("Port %1 busy, trying next...").arg(port));
            continue;
        }
        // Set only after listen() has succeeded, so a non-null m_server means a listening server
        // and m_port is its port.
        m_server = server;
        m_port = port;
        connect(server, &QTcpServer::newConnection, this, &ObsWidgetService::onNewConnection);
        log(QStringLiteral("Started OBS widget server on port %1 (%2)").arg(port).arg(overlayAddress()));
        Q_EMIT changed();
        co_return;
    }
    log(QStringLiteral("Failed to bind any port for OBS widget server"));
}

QCoro::Task<> ObsWidgetService::stopServer() {
    if (!m_server) co_return;
    stopNow();
}

// Does its work without suspending, which lets resetInstance call it directly. Safe to repeat: the
// second call finds m_server null and emits nothing.
void ObsWidgetService::stopNow() {
    if (!m_server) return;
    QTcpServer* server = m_server;
    // Cleared before anything is closed, so onNewConnection and a repeated stop both return early
    // from here on.
    m_server = nullptr;
    server->close();
    // Accepted sockets were made direct children of the service, so this also finds those whose
    // request is already being answered and which are no longer in m_buffers.
    const QList<QTcpSocket*> sockets = findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
    m_buffers.clear();
    for (QTcpSocket* socket : sockets) {
        // abort() can emit disconnected at once. Cutting our handlers first keeps them from
        // running in the middle of this loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    server->deleteLater();
    log(QStringLiteral("Stopped OBS widget server"));
    Q_EMIT changed();
}

void ObsWidgetService::onNewConnection() {
    if (!m_server) return;
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // A pending socket belongs to the QTcpServer. Taking it over keeps it alive independently
        // of the server and lets stopNow find it.
        socket->setParent(this);
        // An entry here means the request head is still being collected. onReadyRead ignores
        // sockets without one.
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Covers a client that leaves before it is answered; respond() replaces this handler with
        // its own.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// Every answer closes the connection.
void ObsWidgetService::onReadyRead(QTcpSocket* socket) {
    auto buffer = m_buffers.find(socket);
    // The head was already handled, so bytes that arrive later, such as a request body, are
    // ignored.
    if (buffer == m_buffers.end()) return;
    buffer->append(socket->readAll());
    const qsizetype end = buffer->indexOf("\r\n\r\n");
    // The limit applies to the head without its closing blank line. An unfinished head of exactly
    // kMaxHeadBytes may still grow, and one byte more gives 431; a finished head is refused if its
    // end lies beyond the limit.
    if (end < 0 ? buffer->size() > kMaxHeadBytes : end > kMaxHeadBytes) {
        m_buffers.remove(socket);
        respond(socket, 431, "text/plain; charset=utf-8", "Request Header Fields Too Large");
        return;
    }
    if (end < 0) return;
    // Parsing has to come before the removal below, which destroys the buffer that the iterator
    // points to.
    std::optional<loopbackhttp::RequestHead> request = loopbackhttp::parseHead(buffer->left(end));
    m_buffers.remove(socket);
    if (!request) {
        respond(socket, 400, "text/plain; charset=utf-8", "Bad Request");
        return;
    }
    // The task is not awaited, so a slow cover does not hold up other connections. The arguments
    // are passed by value and live in the coroutine.
    handleRequest(QPointer<QTcpSocket>(socket), std::move(*request));
}

QCoro::Task<> ObsWidgetService::handleRequest(QPointer<QTcpSocket> socket, loopbackhttp::RequestHead request) {
    // Checked before anything else, so a request with a foreign Host header gets neither the feed
    // nor a cover.
    if (!loopbackhttp::hostIsLoopback(request.headers, quint16(m_port))) {
        // A page elsewhere that points a name of its own at 127.0.0.1 sends that name here.
        respond(socket, 421, "text/plain; charset=utf-8", "Misdirected Request");
        co_return;
    }
    if (request.method == "OPTIONS") {
        respond(socket, 200, {}, {});
        co_return;
    }
    try {
        // Awaited here, which keeps request alive for route(), as that takes it by reference.
        co_await route(socket, request);
    } catch (const std::exception& error) {
        log(QStringLiteral("Request error for %1: %2").arg(QString::fromUtf8(request.rawPath), QString::fromUtf8(error.what())));
        // The client may have left during the wait, in which case the pointer is null.
        if (socket) respond(socket, 500, {}, {});
    }
}

QCoro::Task<> ObsWidgetService::route(QPointer<QTcpSocket> socket, const loopbackhttp::RequestHead& request) {
    const QString path = QString::fromUtf8(request.rawPath);
    if (path == QLatin1String("/obs") || path == QLatin1String("/obs/") || path == QLatin1String("/")) {
        respond(socket, 200, "text/html; charset=utf-8", buildObsWidgetPage(m_settings, request.query));
    } else if (path == QLatin1String("/obs/api") || path == QLatin1String("/api")) {
        respond(socket, 200, "application/json; charset=utf-8", feedJson());
    } else if (path == QLatin1String("/obs/cover") || path == QLatin1String("/cover")) {
        // The query is not consulted: the answer is the cover of the track playing now, whatever
        // id the address carries.
        const ObsPlayback state = playback();
        std::optional<Cover> cover;
        if (state.track) cover = co_await findCover(*state.track);
        // The socket is a child of the service, so this one check also covers a service destroyed
        // during the wait; nothing below may run then.
        if (!socket) co_return;
        if (cover)
            respond(socket, 200, cover->type, cover->bytes);
        else
            respond(socket, 200, "image/svg+xml", fallbackCoverSvg());
    } else {
        respond(socket, 404, "text/plain; charset=utf-8", "Not found");
    }
}

void ObsWidgetService::respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body) {
    // Accepts null and closed sockets, which lets callers answer without checking the connection
    // themselves.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Access-Control-Allow-Methods: GET, OPTIONS\r\n";
    out += "Cache-Control: no-cache, no-store, must-revalidate\r\n";
    if (!contentType.isEmpty()) out += "Content-Type: " + contentType + "\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    // Counts the bytes of the body, not characters, and ends the head with the blank line.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    out += body;
    // Removes readyRead and the cleanup from onNewConnection. The next line supplies the deletion
    // instead, and it must be connected before disconnectFromHost(), which may emit disconnected
    // straight away.
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(out);
    socket->disconnectFromHost();  // after the queued bytes are out
}

ObsPlayback ObsWidgetService::playback() const { return m_playback ? m_playback() : ObsPlayback{}; }

// ---- feed

QByteArray ObsWidgetService::feedJson() const {
    using account::jsonReal;
    const ObsPlayback state = playback();
    // Points into state, so it is valid only as long as that local copy.
    const Track* track = state.track ? &*state.track : nullptr;
    QString accent = QStringLiteral("#1DB954");
    try {
        const QColor primary = ThemeService::instance().primaryColor();
        // The mask drops the alpha byte and the padding keeps six digits: 0x00AF05 becomes
        // #00af05. An invalid colour or an exception leaves the green default.
        if (primary.isValid()) accent = QStringLiteral("#%1").arg(primary.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    } catch (...) {
    }
    QString artwork;
    if (track)
        artwork = QStringLiteral("http://localhost:%1/obs/cover?id=%2&t=%3")
                      .arg(m_port)
                      .arg(coverKey(track->id))
                      .arg(QDateTime::currentSecsSinceEpoch());
    const auto str = [](const QString& value) { return account::jsonText(value); };
    const auto boolean = [](bool value) { return value ? QByteArray("true") : QByteArray("false"); };
    const ObsWidgetSettings& s = m_settings;
    // Already written JSON, so it goes into the outer object below as it is; passing it through
    // str would turn it into a quoted string.
    const QByteArray config = account::orderedJsonWritten({
        {QStringLiteral("style"), str(s.style)},
        {QStringLiteral("scale"), jsonReal(s.scale)},
        {QStringLiteral("opacity"), jsonReal(s.opacity)},
        {QStringLiteral("bgColor"), str(s.bgColor)},
        {QStringLiteral("pausedOpacityEnabled"), boolean(s.pausedOpacityEnabled)},
        {QStringLiteral("pausedOpacity"), jsonReal(s.pausedOpacity)},
        {QStringLiteral("showProgress"), boolean(s.showProgress)},
        {QStringLiteral("showEqualizer"), boolean(s.showEqualizer)},
        {QStringLiteral("showBadge"), boolean(s.showBadge)},
        {QStringLiteral("borderRadius"), jsonReal(s.borderRadius)},
        {QStringLiteral("blurAmount"), jsonReal(s.blurAmount)},
        {QStringLiteral("autoHideSeconds"), QByteArray::number(s.autoHideSeconds)},
    });
    return account::orderedJsonWritten({
        {QStringLiteral("isPlaying"), boolean(state.isPlaying)},
        {QStringLiteral("title"), str(track ? track->title : QString())},
        {QStringLiteral("artist"), str(track ? track->artist : QString())},
        {QStringLiteral("source"), str(track ? TrackSourceExtension::displayName(track->source) : QStringLiteral("Sorvane"))},
        {QStringLiteral("positionMs"), QByteArray::number(state.positionUs / 1000)},
        {QStringLiteral("durationMs"), QByteArray::number(state.durationUs / 1000)},
        {QStringLiteral("artworkUrl"), str(artwork)},
        {QStringLiteral("accentColor"), str(accent)},
        {QStringLiteral("config"), config},
    });
}

// ---- cover

void ObsWidgetService::logRefusal(const QString& artwork, const QString& line) {
    if (m_refusedArtwork == artwork) return;
    m_refusedArtwork = artwork;
    log(line);
}

std::optional<QString> ObsWidgetService::servableLocalPath(const QString& path) const {
    // Resolves links and ".." before the comparison, so a link inside an allowed folder counts as
    // the file it points to. Callers must open the returned path, not the one they passed in.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return std::nullopt;
    for (const QString& folder : m_artworkFolders ? m_artworkFolders() : QStringList())
        if (isInside(canonical, folder)) return canonical;
    return std::nullopt;
}

// Looks in the cache first, then on disk or inside the audio file, or on the web for http
// addresses. An empty result makes route() send the placeholder. The track is taken by value
// because it must survive the waits.
QCoro::Task<std::optional<ObsWidgetService::Cover>> ObsWidgetService::findCover(Track track) {
    QPointer<ObsWidgetService> self(this);
    const QString artwork = track.artworkUrl.trimmed();
    const bool localTrack = track.source == TrackSource::local;
    if (artwork.isEmpty() && !localTrack) co_return std::nullopt;
    // A local track without artwork has no address to serve as a key, so its sourceId is used; the
    // prefix keeps such keys apart from real addresses.
    const QString cacheKey = artwork.isEmpty() ? QStringLiteral("embedded:") + track.sourceId : artwork;
    // A copy: QCoro moves from an lvalue given to co_return.
    if (m_cachedCover && m_cachedCover->artwork == cacheKey) co_return std::optional<Cover>(m_cachedCover);

    const bool web = artwork.startsWith(QLatin1String("http://")) || artwork.startsWith(QLatin1String("https://"));
    if (!web) {
        QString path = artwork;
        if (artwork.startsWith(QLatin1String("file://"))) {
            const QUrl url(artwork);
            path = url.isValid() && url.isLocalFile() ? url.toLocalFile() : artwork.mid(7);
        }
        QByteArray bytes;
        // A servable file takes precedence. If it turns out to be unreadable or no picture, the
        // search ends there and the embedded picture is not tried.
        if (const std::optional<QString> servable = path.isEmpty() ? std::nullopt : servableLocalPath(path)) {
            QFile file(*servable);
            if (file.size() > httplimits::kImage || !file.open(QIODevice::ReadOnly)) {
                log(QStringLiteral("Error fetching cover: ") + (file.isOpen() ? QStringLiteral("file too large") : file.errorString()));
                co_return std::nullopt;
            }
            bytes = file.readAll();
        } else if (localTrack && LocalLibraryManager::instance().isImported(track.sourceId)) {
            // The picture inside the library's own audio file.
            const QString audio = track.sourceId;
            // A named future: g++ 12 mishandles a capturing lambda made inside co_await.
            QFuture<QByteArray> reading = QtConcurrent::run([audio] { return LocalLibraryManager::embeddedCover(audio); });
            co_await reading;
            bytes = reading.result();
            // Needed before m_cachedCover or logRefusal is used below, since the service may have
            // been destroyed during the read.
            if (!self) co_return std::nullopt;
        } else {
            // A path that simply does not exist is not logged; only an existing file that may not
            // be served is.
            if (!path.isEmpty() && QFileInfo::exists(path))
                logRefusal(artwork, QStringLiteral("Refused a cover outside the artwork folders"));
            co_return std::nullopt;
        }
        const QByteArray type = rasterImageType(bytes);
        if (type.isEmpty()) {
            if (!bytes.isEmpty()) logRefusal(artwork, QStringLiteral("Refused a cover that is no picture"));
            co_return std::nullopt;
        }
        m_cachedCover = Cover{cacheKey, bytes, type};
        co_return std::optional<Cover>(m_cachedCover);
    }

    if (!isSpotifyImage(artwork)) {
        // Passing the artwork as the address too is how fetchCover recognises a direct attempt.
        // Any failure here, including an answer that is no picture, leads on to the proxy.
        std::optional<Cover> direct = co_await fetchCover(artwork, artwork, kDirectCoverTimeoutMs);
        if (!self) co_return std::nullopt;
        if (direct) co_return direct;
    }
    // Encoding keeps the artwork's own query inside the one url parameter: a?b=1&c=2 is sent as
    // a%3Fb%3D1%26c%3D2.
    const QString proxy = SorvaneApiConfig::url(QStringLiteral("/api/v1/proxy/image?url=") +
                                                QString::fromLatin1(QUrl::toPercentEncoding(artwork)));
    co_return co_await fetchCover(artwork, proxy, kProxyCoverTimeoutMs);
}

// The cover is stored under artwork even when address is the proxy, so the next findCover for the
// same track hits the cache either way.
QCoro::Task<std::optional<ObsWidgetService::Cover>> ObsWidgetService::fetchCover(QString artwork, QString address, int timeoutMs) {
    QPointer<ObsWidgetService> self(this);
    const bool direct = artwork == address;
    HttpRequestOptions options;
    options.timeoutMs = timeoutMs;
    options.maxBodyBytes = httplimits::kImage;
    const HttpResponse response = co_await httpRequest(HttpClientFactory::shared(), QUrl(address), options);
    if (!self) co_return std::nullopt;
    // Status 0 stands for no HTTP answer at all, and only this case is logged. Other codes than
    // 200 return empty without a line.
    if (response.status == 0) {
        const QString error = response.timedOut ? QStringLiteral("timed out") : response.errorString;
        if (direct)
            log(QStringLiteral("Direct cover fetch failed (%1), using proxy...").arg(error));
        else
            log(QStringLiteral("Error fetching cover: ") + error);
        co_return std::nullopt;
    }
    if (response.status != 200) co_return std::nullopt;
    // Labelled by what the bytes are: an answer that is no picture is never served from this origin.
    const QByteArray type = rasterImageType(response.body);
    if (type.isEmpty()) co_return std::nullopt;
    // Only successes are kept, so a failed cover is tried again at the next request. If a slow
    // fetch for an earlier track ends last, its key does not match the current artwork, which
    // costs another fetch but does not show the wrong cover.
    m_cachedCover = Cover{artwork, response.body, type};
    co_return std::optional<Cover>(m_cachedCover);
}

}  // namespace sorvane

#pragma once

#include "core/models/track.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// The Russian MP3 catalogue site: its search page lists tracks with a direct MP3 address each. The
// site sets a session cookie ("sid") that its media requests must carry back; requestHeaders() gives
// those headers to the player and the artwork loader. A plain object of the service tree; failures
// are logged and give an empty list or none, never a throw.
class HitmoApi {
public:
    static constexpr int kRequestTimeoutMs = 10000;

    explicit HitmoApi(QNetworkAccessManager* client = nullptr);
    void setRequestTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

    QCoro::Task<QList<Track>> searchTracks(QString query, int limit = 20) const;
    // The track's direct address: the one its search entry carried ("directUrl" in `extra`), else the
    // download link of its page on the site.
    QCoro::Task<std::optional<QString>> getStreamUrl(Track track) const;

    // A new map of the headers Hitmo media and artwork requests to `target` need: a desktop browser
    // "User-Agent", the site as "Referer", an audio "Accept", and "Cookie" "sid=…" once the site has set
    // one — the cookie only when `target` is on the site (the configured host or its domain's https
    // hosts), so that a track record from outside cannot carry the session anywhere else.
    static QMap<QString, QString> requestHeaders(const QUrl& target);
    // The same headers for no particular address: without the cookie.
    static QMap<QString, QString> requestHeaders() { return requestHeaders(QUrl()); }
    // The site's session cookie, empty until a page of the site set it.
    static QString cookieId();
    static void setCookieId(const QString& sid);

    // The track entries of a search page; `page` resolves relative addresses.
    static QList<Track> parseSearchPage(const QString& html, const QUrl& page);
    // The first MP3 download address on a track's page.
    static std::optional<QString> parseTrackPage(const QString& html, const QUrl& page);
    // The "sid" value among the answer's Set-Cookie headers.
    static QString sidFromSetCookie(const QByteArray& setCookie);

private:
    QNetworkAccessManager* m_client;
    int m_timeoutMs = kRequestTimeoutMs;
};

}  // namespace sorvane

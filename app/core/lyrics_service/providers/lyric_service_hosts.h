#pragma once

#include "core/platform/http_client.h"

#include <QJsonValue>
#include <QString>

#include <memory>
#include <stdexcept>

namespace sorvane {

// The addresses of the lyric services. Each is a setting whose default is the real service, read at
// every request so that a changed setting applies to the next one (tests point them at loopback
// fakes). Values are scheme and host, optionally a port, without a trailing "/".
class LyricServiceHosts {
public:
    static constexpr const char* kSpicyKey = "sorvane_spicy_lyrics_host";
    static constexpr const char* kMusicBrainzKey = "sorvane_musicbrainz_host";
    static constexpr const char* kMusixmatchKey = "sorvane_musixmatch_host";
    static constexpr const char* kLrcLibKey = "sorvane_lrclib_host";
    static constexpr const char* kNetEaseKey = "sorvane_netease_host";
    static constexpr const char* kQQMusicKey = "sorvane_qq_music_host";

    static QString spicy();        // https://api.spicylyrics.org
    static QString musicBrainz();  // https://musicbrainz.org
    static QString musixmatch();   // https://apic-desktop.musixmatch.com
    static QString lrcLib();       // https://lrclib.net
    static QString netEase();      // https://music.163.com
    static QString qqMusic();      // https://c.y.qq.com
};

// The product's addresses that the services ask clients to name as a contact.
inline constexpr const char* kSorvaneWebSite = "https://sorvane.app";
inline constexpr const char* kSorvaneSourcePage = "https://github.com/sorvane/sorvane";

// A failed request of a provider that lets failures escape (the lookup reads them as no answer).
// The message never holds the address: some carry a user token.
class LyricsRequestError : public std::runtime_error {
public:
    LyricsRequestError(const char* typeName, const QString& message)
        : std::runtime_error(message.toStdString()), m_typeName(typeName) {}
    const char* typeName() const { return m_typeName; }

private:
    const char* m_typeName;
};

namespace lyricshttp {
// A client of the application's HTTP set-up, kept by a provider for its life.
std::unique_ptr<QNetworkAccessManager> makeClient();
// One GET with the given headers and limits.
QCoro::Task<HttpResponse> get(QNetworkAccessManager* client, QUrl url, HttpHeaders headers, int timeoutMs,
                              qint64 maxBodyBytes = httplimits::kApiAnswer);
// The body as UTF-8 JSON of any kind; throws LyricsRequestError("FormatException") when it is none.
QJsonValue decodeJson(const QByteArray& body);
// A time-out or transport failure as the error a provider throws.
LyricsRequestError failureOf(const HttpResponse& response);
}  // namespace lyricshttp

}  // namespace sorvane

/*
 * Feeds the player's own API clients with local data, by answering in the shape of the real
 * services or by pointing their host settings at a loopback server. The JSON builders copy one
 * recorded track, overwrite the fields a test cares about, and wrap the copies in the answer each
 * service gives, so a test routes those bytes on its server. The host functions write to the
 * process-wide SettingsStore, so they belong after the server listens and after the test has set
 * up its settings. A token source and a stream resolver with fixed results replace the parts that
 * would need an account or a remote file.
 */
#pragma once

// Loopback stand-ins for the services My Wave and the home screen search: SoundCloud answers made
// from the recorded search answer, and the Yandex Music personal stream made from the recorded track.

#include "audio_fixtures.h"
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/catalog_clients/yandex_token_source.h"
#include "core/platform/settings_store.h"
#include "core/player/stream_resolver.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <functional>

namespace sorvane::test {

// Signed in for good: the token and user id are constants, and a reported rejection changes
// nothing, so a test that makes the server refuse the token still sees the same token afterwards.
class FakeYandexTokens : public YandexTokenSource {
public:
    std::optional<QString> token() const override { return QStringLiteral("ym-token"); }
    std::optional<qint64> userId() const override { return 42; }
    QCoro::Task<std::optional<qint64>> refreshUserId() override { co_return 42; }
    void reportRejectedToken() override {}
};

// Every track plays one short generated file.
class LocalFileResolver : public StreamResolver {
public:
    // The file is written here, once, so the directory must already exist and must outlive
    // playback.
    explicit LocalFileResolver(const QString& dir) : m_file(QDir(dir).filePath(QStringLiteral("wave.wav"))) {
        ToneSpec spec;
        spec.seconds = 20;
        writeBytes(m_file, makeWav(spec));
    }
    // Track and request are ignored: two different tracks resolve to the same local address, so a
    // test cannot tell them apart by it.
    QCoro::Task<std::optional<StreamChoice>> resolve(Track, StreamRequest) override {
        co_return StreamChoice{QUrl::fromLocalFile(m_file), {}, StreamOrigin::local};
    }
    void forget(const QString&) override {}
    // Nothing is reported as cached, so a caller that wants an address has to go through
    // resolve().
    std::optional<StreamChoice> cached(const QString&) const override { return std::nullopt; }

private:
    QString m_file;
};

// First entry of the recorded collection. Qt's JSON getters turn a missing file or key into empty
// values, so a wrong fixture shows up as an empty object and not as an error.
inline QJsonObject recordedSoundCloudTrack() {
    return QJsonDocument::fromJson(readRealFixture(QStringLiteral("soundcloud/search_tracks.json")))
        .object()
        .value(QLatin1String("collection"))
        .toArray()
        .at(0)
        .toObject();
}

// The recorded SoundCloud track under another id, title and uploader.
inline QJsonObject soundCloudTrackJson(qint64 id, const QString& title, const QString& artist, const QString& genre = {}) {
    // The fixture is parsed on the first call and kept. Later calls change a copy, so tracks do
    // not leak fields into each other.
    static const QJsonObject base = recordedSoundCloudTrack();
    QJsonObject t = base;
    t.insert(QStringLiteral("id"), id);
    t.insert(QStringLiteral("urn"), QStringLiteral("soundcloud:tracks:%1").arg(id));
    t.insert(QStringLiteral("title"), title);
    // An empty genre leaves the recorded one in place; it does not clear the field.
    if (!genre.isEmpty()) t.insert(QStringLiteral("genre"), genre);
    QJsonObject user = t.value(QLatin1String("user")).toObject();
    user.insert(QStringLiteral("username"), artist);
    // The uploader id is derived from the name: the remainder is 0 to 999999, so the id lies
    // between 1 and 1000000 and is never 0. Two tracks by one artist share an uploader id.
    user.insert(QStringLiteral("id"), static_cast<qint64>(qHash(artist) % 1000000 + 1));
    t.insert(QStringLiteral("user"), user);
    return t;
}

inline QByteArray soundCloudCollection(const QList<QJsonObject>& tracks) {
    QJsonArray a;
    for (const QJsonObject& t : tracks) a.append(t);
    return QJsonDocument(QJsonObject{{"collection", a}}).toJson(QJsonDocument::Compact);
}

inline QJsonObject yandexTrackJson(const QString& id, const QString& title, const QString& artist) {
    static const QJsonObject base =
        QJsonDocument::fromJson(readRealFixture(QStringLiteral("yandex/get_track_massive_attack_angel.json")))
            .object()
            .value(QLatin1String("result"))
            .toArray()
            .at(0)
            .toObject();
    QJsonObject t = base;
    t.insert(QStringLiteral("id"), id);
    // Both id fields are changed together, otherwise the track would still carry the recorded id
    // in one of them.
    t.insert(QStringLiteral("realId"), id);
    t.insert(QStringLiteral("title"), title);
    QJsonArray artists = t.value(QLatin1String("artists")).toArray();
    QJsonObject first = artists.at(0).toObject();
    first.insert(QStringLiteral("name"), artist);
    // The list shrinks to one artist, so further artists of the recorded track do not appear
    // beside the given name. The remaining entry keeps its recorded id, whatever the name.
    artists = QJsonArray{first};
    t.insert(QStringLiteral("artists"), artists);
    return t;
}

inline QByteArray yandexStation(const QList<QJsonObject>& tracks, const QString& batch = QStringLiteral("batch-1")) {
    QJsonArray sequence;
    // Each track is wrapped in a typed sequence item, and the batch id sits beside the sequence
    // under "result". Pass another batch id to tell a second answer from the first.
    for (const QJsonObject& t : tracks) sequence.append(QJsonObject{{"type", "track"}, {"track", t}});
    return QJsonDocument(QJsonObject{{"result", QJsonObject{{"batchId", batch}, {"sequence", sequence}}}})
        .toJson(QJsonDocument::Compact);
}

inline void pointSoundCloudAt(const LoopbackHttpServer& server) {
    SettingsStore& settings = SettingsStore::instance();
    // The server must be listening already, because its address with the port is copied into the
    // settings at this moment.
    settings.setString(QString::fromLatin1(WebServiceHosts::kSoundCloudApiKey), server.url(QString()).toString());
    settings.setString(QString::fromLatin1(WebServiceHosts::kSoundCloudWebKey), server.url(QString()).toString());
    // A known client id: no discovery against the fake.
    settings.setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), QStringLiteral("test-client-id"));
}

inline void pointYandexAt(const LoopbackHttpServer& server) {
    SettingsStore::instance().setString(QString::fromLatin1(YandexMusicApi::kApiHostKey), server.url(QString()).toString());
}

// Hosts of the clients the tests do not serve: a closed loopback port, so nothing leaves the machine.
inline void closeOtherServices() {
    // The SoundCloud and Yandex hosts are closed here too. Call this before pointSoundCloudAt or
    // pointYandexAt, since the last write to a key wins.
    SettingsStore& settings = SettingsStore::instance();
    const QString closed = QStringLiteral("http://127.0.0.1:9");
    settings.setString(QString::fromLatin1(WebServiceHosts::kYouTubeKey), closed);
    settings.setString(QString::fromLatin1(WebServiceHosts::kYouTubeMusicKey), closed);
    settings.setString(QString::fromLatin1(WebServiceHosts::kYouTubePlayerKey), closed);
    settings.setString(QString::fromLatin1(WebServiceHosts::kHitmoKey), closed);
    settings.setString(QStringLiteral("sorvane_spotify_api_host"), closed);
    settings.setString(QString::fromLatin1(YandexMusicApi::kApiHostKey), closed);
    settings.setString(QString::fromLatin1(WebServiceHosts::kSoundCloudApiKey), closed);
    settings.setString(QString::fromLatin1(WebServiceHosts::kSoundCloudWebKey), closed);
}

}  // namespace sorvane::test

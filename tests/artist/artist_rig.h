/*
 * Builds what an artist page test needs: a temporary home, a loopback server and a current service
 * tree whose clients send their requests to that server. The constructor writes the server's
 * address into the settings before it makes the clients, then makes the tree current; the
 * destructor takes the tree away again before the members go. A test adds its routes, runs the
 * page's controller, and afterwards reads the recorded requests with requestsTo() and request().
 */
#pragma once

// Loopback services for the artist page: a service tree with the real Yandex Music, Spotify and
// SoundCloud clients, all pointed at one loopback server (the test routes what each asks).
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/spotify_token_source.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/platform/settings_store.h"
#include "core/service_tree/service_tree.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace sorvane::test {

// Always has a token and always refuses to refresh it, so a Spotify request needs no sign-in.
class FakeSpotifyTokens : public SpotifyTokenSource {
public:
    std::optional<QString> accessToken() const override { return QStringLiteral("token-1"); }
    QCoro::Task<bool> refreshAccessToken() override { co_return false; }
};

inline QJsonArray yandexTracksOf(const QString& fixture) {
    return QJsonDocument::fromJson(readRealFixture(fixture)).object().value("result").toObject().value("tracks")
        .toObject().value("results").toArray();
}

// A Yandex Music artist search answer: the service's "artists.results" holding the artist objects of
// a recorded track answer (no artist search was recorded; the objects are the same).
inline QByteArray yandexArtistAnswer(const QString& trackFixture) {
    // The fixture needs at least one track with at least one artist, since first() must not be
    // called on an empty array.
    const QJsonObject artist = yandexTracksOf(trackFixture).first().toObject().value("artists").toArray().first().toObject();
    const QJsonObject result{{"artists", QJsonObject{{"results", QJsonArray{artist}}}}};
    return QJsonDocument(QJsonObject{{"result", result}}).toJson(QJsonDocument::Compact);
}

inline QStringList artistsOf(const TrackList& tracks) {
    QStringList out;
    for (const Track& t : tracks) out.append(t.artist);
    return out;
}

// The loopback services and a service tree holding real clients that ask them.
struct ArtistServices {
    // Members are destroyed in reverse order, so the clients go before the token source, the tree
    // and the server they use.
    TempHome home;
    LoopbackHttpServer server;
    ServiceTree tree;
    FakeSpotifyTokens spotifyTokens;
    std::unique_ptr<ClientIdProvider> clientIds;
    std::unique_ptr<YandexMusicApi> yandex;
    std::unique_ptr<SpotifyApi> spotify;

    explicit ArtistServices(bool withYandex = true, bool withSpotify = true) {
        server.listen();
        auto& settings = SettingsStore::instance();
        const QString base = server.url(QString()).toString();
        settings.setString(QString::fromLatin1(WebServiceHosts::kSoundCloudApiKey), base);
        settings.setString(QLatin1String(YandexMusicApi::kApiHostKey), base);
        settings.setString(QLatin1String(SpotifyApi::kApiHostKey), base);
        settings.setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), QStringLiteral("CkCiIyf14rHi27fhk7HxhPOzc85okfSJ"));
        clientIds = std::make_unique<ClientIdProvider>();
        // The rule keeps this and hands out a bare pointer to clientIds, so a SoundCloudApi from
        // the tree must not outlive the rig.
        tree.setPlainRule<SoundCloudApi>([this](ServiceTree&) {
            return std::make_shared<SoundCloudApi>(clientIds.get(), nullptr);
        });
        // Leaving a client out gives a tree that does not hold it, which is how a test reaches the
        // page's error state.
        if (withYandex) {
            yandex = std::make_unique<YandexMusicApi>(nullptr);
            tree.set<YandexMusicApi>(yandex.get());
        }
        if (withSpotify) {
            spotify = std::make_unique<SpotifyApi>(&spotifyTokens);
            tree.set<SpotifyApi>(spotify.get());
        }
        ServiceTree::setCurrent(&tree);
    }
    ~ArtistServices() { ServiceTree::setCurrent(nullptr); }

    int requestsTo(const QString& path, const QString& type = {}) const {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.path == path && (type.isEmpty() || r.query.queryItemValue("type") == type);
        return n;
    }
    // An empty type matches any request on the path. The result points to one static copy that the
    // next hit overwrites, so read it before calling again; no hit gives null.
    const RecordedRequest* request(const QString& path, const QString& type = {}) const {
        static RecordedRequest found;
        for (const RecordedRequest& r : server.requests())
            if (r.path == path && (type.isEmpty() || r.query.queryItemValue("type") == type)) {
                found = r;
                return &found;
            }
        return nullptr;
    }
};

}  // namespace sorvane::test

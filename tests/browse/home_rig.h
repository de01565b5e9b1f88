/*
 * Builds the recommendation service with its clients, points the SoundCloud and Yandex ones at two
 * local servers, and hands the result to HomeScreenController through its static sources. A
 * request travels from the screen to the service, through a client to a server route, and comes
 * back by way of serve(). The delayMs and empty fields are read per request, so a test can change
 * them while the rig runs. The sources are process-wide, so a screen using them must be gone
 * before the rig is.
 */
#pragma once

// The home screen's services on loopback: SoundCloud and Yandex Music serving recorded answers, the
// home recommendation service over them, and the home screen reading these instead of the tree.

#include "core/auth/auth_service.h"
#include "core/web_clients/hitmo_api.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/home_recommendations/home_recommendations_service.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "temp_home.h"
#include "ui/screens/home_screen/home_screen_controller.h"
#include "wave_test_fakes.h"

#include <QCoroTask>

#include <memory>

namespace sorvane::test {

// The routes and sources capture this, so a rig must stay where it was built. Members are
// destroyed in reverse order, so the servers, declared early, outlive the clients made later.
struct HomeScreenRig {
    std::unique_ptr<TempHome> home = std::make_unique<TempHome>();
    LoopbackHttpServer soundCloud;
    LoopbackHttpServer yandexServer;
    std::unique_ptr<ClientIdProvider> clientIds;
    std::unique_ptr<AuthService> auth;
    FakeYandexTokens tokens;
    std::unique_ptr<YandexMusicApi> yandex;
    std::unique_ptr<SpotifyApi> spotify;
    HitmoApi hitmo;
    YouTubeMusicApi youTube;
    std::unique_ptr<HomeRecommendationsService> service;
    int delayMs = 0;
    bool empty = false;

    FakeResponse serve(const QByteArray& body) const {
        // One empty body suits both servers: SoundCloud answers carry "collection", Yandex ones
        // "result.tracks.results".
        FakeResponse f = empty ? FakeResponse::json("{\"collection\":[],\"result\":{\"tracks\":{\"results\":[]}}}")
                               : FakeResponse::json(body);
        f.delayMs = delayMs;
        return f;
    }

    HomeScreenRig() {
        FavoritesManager::resetInstance();
        FavoriteArtistsManager::resetInstance();
        QCoro::waitFor(FavoritesManager::instance().init());
        QCoro::waitFor(FavoriteArtistsManager::instance().init());
        closeOtherServices();
        soundCloud.listen();
        yandexServer.listen();
        pointSoundCloudAt(soundCloud);
        pointYandexAt(yandexServer);
        const QByteArray related = readRealFixture("soundcloud/track_related.json");
        const QByteArray trending = readRealFixture("soundcloud/charts_trending.json");
        const QByteArray search = readRealFixture("soundcloud/search_tracks.json");
        const QByteArray ymSearch = readRealFixture("yandex/search_track_massive_attack_angel.json");
        // The bodies are captured by value because the routes outlive the constructor's locals.
        soundCloud.route("GET", "/tracks/*", [=, this](const RecordedRequest&) { return serve(related); });
        soundCloud.route("GET", "/charts", [=, this](const RecordedRequest&) { return serve(trending); });
        soundCloud.route("GET", "/search/tracks", [=, this](const RecordedRequest&) { return serve(search); });
        yandexServer.route("GET", "/search", [=, this](const RecordedRequest&) { return serve(ymSearch); });
        // The provider takes its hosts when made, so it has to come after pointSoundCloudAt().
        clientIds = std::make_unique<ClientIdProvider>();
        auth = std::make_unique<AuthService>(clientIds.get());
        yandex = std::make_unique<YandexMusicApi>(&tokens);
        spotify = std::make_unique<SpotifyApi>(nullptr);
        service = std::make_unique<HomeRecommendationsService>(&hitmo, SoundCloudApi(clientIds.get(), auth.get()),
                                                               spotify.get(), yandex.get(), &youTube);
        service->setSectionTimeoutMs(4000);
        HomeScreenController::Sources sources;
        sources.recommendations = [this] { return service.get(); };
        sources.soundCloud = [this]() -> std::optional<SoundCloudApi> { return SoundCloudApi(clientIds.get(), auth.get()); };
        HomeScreenController::setSources(sources);
    }
    // The sources go first, since their lambdas would otherwise still reach into the service being
    // reset.
    ~HomeScreenRig() {
        HomeScreenController::setSources({});
        service.reset();
        FavoritesManager::resetInstance();
        FavoriteArtistsManager::resetInstance();
    }

    // A listener with history: a liked SoundCloud track and a liked Yandex one.
    void withHistory() {
        Track sc(QStringLiteral("sc:135535700"), "135535700", TrackSource::soundCloud, "Liked One", "Some Uploader", 200000);
        Track ym(QStringLiteral("ym:354093"), "354093", TrackSource::yandex, "Angel", "Massive Attack", 379000);
        // This is a toggle, so a second call on the same rig would take the likes back.
        QCoro::waitFor(FavoritesManager::instance().toggleLike(sc));
        QCoro::waitFor(FavoritesManager::instance().toggleLike(ym));
    }
};

}  // namespace sorvane::test

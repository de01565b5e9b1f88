#include "app_entry.h"
#include "core/glyph/glyph_service.h"
#include "core/plugins/plugin_manager.h"

#include "core/experimental_features/experimental_features.h"
#include "core/onboarding/onboarding_service.h"
#include "core/service_tree/service_tree.h"
#include "core/lifecycle/shutdown_sequence.h"
#include "core/app_state/sorvane_app_state.h"
#include "core/lifecycle/startup_sequence.h"
#include "core/app_state/window_listener.h"
#include "core/localization/locale_service.h"
#include "core/models/track_source.h"
#include "core/platform/method_channel.h"
#include "core/platform/window_manager.h"

#include "core/auth/auth_service.h"
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/appearance/ui_scale_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/workshop/workshop_service.h"
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/hitmo_api.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_cookie_service.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/auth/spotify_auth_service.h"
#include "core/auth/yandex_auth_service.h"
#include "core/auth/youtube_auth_service.h"
#include "core/lyrics/lyrics_cache.h"
#include "core/lyrics_service/lyrics_service.h"
#include "core/lyrics_view/karaoke_service.h"
#include "core/overlay/obs_widget_service.h"
#include "core/resolver/audio_fallback_resolver.h"
#include "core/player/audio_player_service.h"
#include "core/player/equalizer_service.h"
#include "core/resolver/fallback_sources.h"
#include "core/player/listening_stats_service.h"
#include "core/player/mpv_library.h"
#include "core/player/now_playing_manager.h"
#include "core/stream_chain/stream_chain.h"
#include "core/wave/wave_catalog.h"
#include "core/wave/wave_controller.h"
#include "core/platform/http_client.h"
#include "core/network_routing/network_routing_service.h"
#include "core/network_profile/routing_errors.h"
#include "core/subscription_manager/subscription_manager.h"
#include "core/home_recommendations/home_recommendations_service.h"
#include "core/library_services/playlist_visibility_service.h"
#include "core/account/sorvane_account_service.h"
#include "core/jam/jam_service.h"
#include "core/social/sorvane_social_service.h"
#include "ui/screens/community/jam_room_adapter.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/discord/discord_rpc_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/library_services/universal_playlist_import_service.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/local_library_manager.h"
#include "core/storage/offline_manager.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/shell/first_frame_presenter.h"
#include "ui/shell/main_window_surface.h"
#include "ui/widgets/shell_services.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sorvane {
namespace {

// What the entry builds and keeps for the whole process.
struct Startup {
    QQuickView* view = nullptr;
    QElapsedTimer stopwatch;
    std::unique_ptr<StartupSequence> sequence;
    ServiceTree* tree = nullptr;
    SorvaneWindowListener* windowListener = nullptr;
    // The root view's code, and that of the views its first frame builds: loaded while the steps wait
    // (see run).
    QQmlComponent* rootComponent = nullptr;
    std::vector<std::unique_ptr<QQmlComponent>> firstFrameViews;
    bool rootBuilt = false;
    bool firstFrameSeen = false;
    // The window block's ready action, run once the root view is built.
    std::function<void()> showWindow;

    // Built by the start-up itself (the plain and sign-in entries of the tree).
    ClientIdProvider* clientIdProvider = nullptr;
    AuthService* authService = nullptr;
    YandexAuthService* yandexAuthService = nullptr;
    YandexMusicApi* yandexMusicApi = nullptr;
    std::unique_ptr<HitmoApi> hitmoApi;
    std::unique_ptr<YouTubeMusicApi> youTubeMusicApi;
    SpotifyAuthService* spotifyAuthService = nullptr;
    SpotifyApi* spotifyApi = nullptr;
};

QObject* processParent() { return QCoreApplication::instance(); }

template <class F>
std::function<QCoro::Task<>()> sync(F f) {
    return [f]() -> QCoro::Task<> {
        f();
        co_return;
    };
}

// ---- steps that are more than one call

void installErrorHandlers(QQmlEngine& engine) {
    // Framework errors go to the debug log in one line each; nothing is shown to the user.
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& error : warnings) {
            const QString where = error.url().isValid()
                                      ? QStringLiteral("%1:%2:%3").arg(error.url().toString()).arg(error.line()).arg(error.column())
                                      : QStringLiteral("(no location)");
            qDebug().noquote() << QStringLiteral("[Sorvane FrameworkError] %1\n    at %2").arg(error.description(), where);
        }
    });
}

void runShutdown() {
    WindowManager& windows = WindowManager::instance();
    ShutdownSequence::Hooks hooks;
    hooks.hideWindow = [&windows] { windows.hide(); };
    hooks.stopNetwork = []() -> QCoro::Task<> {
        try {
            co_await network::NetworkRoutingService::instance().stop();
        } catch (const std::exception& error) {
            qDebug().noquote() << "[NetworkRouting] Stop failed: " + network::errorText(error);
        }
    };
    if (AudioPlayerService* player = AudioPlayerService::instance()) {
        QPointer<AudioPlayerService> guard(player);
        hooks.stopPlayer = [guard]() -> QCoro::Task<> {
            if (guard && guard->player()) guard->player()->stop();
            co_return;
        };
    }
    hooks.disposeDiscord = [] { DiscordRpcService::instance().dispose(); };
    // The overlay's port is free again as soon as the window goes (a new start binds the same one).
    hooks.stopOverlay = [] { ObsWidgetService::instance().stopNow(); };
    hooks.destroyWindow = [&windows] { windows.destroy(); };
    hooks.exitProcess = [](int code) {
        QCoreApplication::exit(code);
        // Once the close sequence has begun the process always ends: should tearing down the rest
        // ever hang, it goes without it (children and settings are already taken care of).
        std::thread([code] {
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::_Exit(code);
        }).detach();
    };
    ShutdownSequence::run(std::move(hooks));
}

// Focus and minimising, from the window listener and the root view, decide the freeze rule.
void reportWindowState(std::optional<bool> isFocused, std::optional<bool> isMinimized) {
    BackgroundService::instance().setWindowState(isFocused, isMinimized);
}

void prepareWindow(Startup& s) {
    try {
        WindowManager& windows = WindowManager::instance();
        QWindow* window = windows.window();
        if (!window) throw std::runtime_error("no main window attached");
        windows.setPreventClose(true);
        window->setWindowStates(Qt::WindowNoState);
        if (!window->isVisible()) useMainWindowSurface(*s.view);
        s.view->setColor(Qt::transparent);
        WindowManager::Options options;
        options.hiddenTitleBar = true;
        options.size = QSize(1120, 760);
        options.center = true;
        options.minimumSize = QSize(860, 600);
        options.backgroundColor = QColor(0, 0, 0, 0);
        options.skipTaskbar = false;
        options.title = QStringLiteral("Sorvane");
        windows.applyOptions(options);
        // Ready to show means the root view is there: shown before it, the window would stay blank
        // for the rest of the start-up. Shown right after it, it appears with its first frame.
        s.showWindow = [&windows, &s] {
            windows.setTitleBarHidden(true);
            showWithFirstFrame(*s.view, [&windows] { windows.show(); });
            windows.focus();
        };
        delete s.windowListener;
        s.windowListener = new SorvaneWindowListener(windows, &runShutdown, processParent());
        s.windowListener->setWindowStateSink(reportWindowState);
    } catch (const std::exception& error) {
        qDebug().noquote() << "WindowManager init warning: " + QString::fromUtf8(error.what());
    }
}

void declareTreeEntries(Startup& s) {
    ServiceTree& tree = *s.tree;
    tree.set<LocaleService>(&LocaleService::instance());
    tree.set<ListeningStatsService>(&ListeningStatsService::instance());
    tree.set<PlaylistVisibilityService>(&PlaylistVisibilityService::instance());
    tree.set<UniversalPlaylistImportService>(&UniversalPlaylistImportService::instance());
    tree.set<SorvaneApiConfig>(&SorvaneApiConfig::instance());
    tree.set<SorvaneAccountService>(&SorvaneAccountService::instance());
    tree.set<JamService>(&JamService::instance());
    tree.set<SorvanePlaylistService>(&SorvanePlaylistService::instance());
    // The rail shows the signed-in account (made here, once the tree exists for the shell's services).
    const auto pushAccount = [] {
        const SorvaneAccountService& account = SorvaneAccountService::instance();
        ShellServices::instance().setAccount(account.userMap(), account.token().has_value());
    };
    QObject::connect(&SorvaneAccountService::instance(), &SorvaneAccountService::changed, &ShellServices::instance(),
                     pushAccount);
    pushAccount();
    tree.set<ClientIdProvider>(s.clientIdProvider);
    tree.set<AuthService>(s.authService);
    tree.set<YandexAuthService>(s.yandexAuthService);
    tree.set<YandexMusicApi>(s.yandexMusicApi);
    tree.set<HitmoApi>(s.hitmoApi.get());
    tree.set<YouTubeMusicApi>(s.youTubeMusicApi.get());
    tree.set<SpotifyAuthService>(s.spotifyAuthService);
    tree.set<YouTubeAuthService>(&YouTubeAuthService::instance());
    tree.set<SpotifyApi>(s.spotifyApi);
    tree.set<OfflineManager>(&OfflineManager::instance());
    tree.set<LocalLibraryManager>(&LocalLibraryManager::instance());
    tree.set<FavoritesManager>(&FavoritesManager::instance());
    tree.set<FavoriteArtistsManager>(&FavoriteArtistsManager::instance());
    tree.set<YoutubeCookieService>(&YoutubeCookieService::instance());
    tree.set<EqualizerService>(&EqualizerService::instance());
    tree.set<ThemeService>(&ThemeService::instance());
    tree.set<FontService>(&FontService::instance());
    tree.set<CustomThemeManager>(&CustomThemeManager::instance());
    tree.set<PlayerUiService>(&PlayerUiService::instance());
    tree.set<BackgroundService>(&BackgroundService::instance());
    tree.set<UiScaleService>(&UiScaleService::instance());
    tree.set<KaraokeService>(&KaraokeService::instance());
    tree.set<OnboardingService>(&OnboardingService::instance());
    tree.set<SorvaneSpeakerService>(&SorvaneSpeakerService::instance());
    tree.set<SorvaneSocialService>(&SorvaneSocialService::instance());
    tree.set<ObsWidgetService>(&ObsWidgetService::instance());
    tree.set<PluginManager>(&PluginManager::instance());
    tree.set<GlyphService>(&GlyphService::instance());
    // The chat and the friend views invite into and join from the listening room through it.
    JamServiceRoomLink::install();

    // A new client at every sign-in change, all sharing the one client-id provider and sign-in state.
    tree.setPlainRule<SoundCloudApi>([&s](ServiceTree&) {
        return std::make_shared<SoundCloudApi>(s.clientIdProvider, s.authService);
    });

    // One player per process; a newer SoundCloud client is not handed to it.
    tree.setRulesFor<AudioPlayerService>(
        [&s](ServiceTree&) -> QObject* {
            // One chain for playing and downloading; the SoundCloud client is the one the tree holds
            // when a track is played.
            QPointer<ServiceTree> tree = s.tree;
            StreamChainClients clients;
            clients.soundCloud = [tree] { return tree ? tree->get<SoundCloudApi>() : nullptr; };
            clients.hitmo = [&s] { return s.hitmoApi.get(); };
            clients.youTube = [&s] { return s.youTubeMusicApi.get(); };
            clients.yandex = [&s]() -> YandexMusicApi* { return s.yandexMusicApi; };
            std::shared_ptr<DefaultStreamResolver> resolver =
                StreamChain::build(clients, OfflineManager::instance(), AudioFallbackResolver::shared());

            auto* player = new AudioPlayerService({}, resolver, processParent());
            StreamChain::attachOffline(OfflineManager::instance(), resolver, player);
            // My Wave searches through the same clients; the SoundCloud one follows the sign-in.
            auto catalog = std::make_shared<ServiceWaveCatalog>();
            if (SoundCloudApi* soundCloud = s.tree->get<SoundCloudApi>())
                catalog->setSoundCloud(*soundCloud);
            catalog->setYandex(s.yandexMusicApi);
            catalog->setSpotify(s.spotifyApi);
            catalog->setYouTube(s.youTubeMusicApi.get());
            catalog->setHitmo(s.hitmoApi.get());
            QObject::connect(s.tree, &ServiceTree::entryChanged, player, [&s, catalog](const QString& type) {
                if (type != ServiceTree::nameOf<SoundCloudApi>()) return;
                if (SoundCloudApi* soundCloud = s.tree->get<SoundCloudApi>()) catalog->setSoundCloud(*soundCloud);
            });
            // Not a child of the player: it detaches from the player when it goes, after the player.
            auto* wave = new WaveController(catalog, s.yandexMusicApi, processParent());
            wave->setStores(&FavoritesManager::instance(), &FavoriteArtistsManager::instance());
            wave->attach(player);
            EqualizerService::instance().init(player);
            // The system media controls follow this player (the runner's half of the channel).
            NowPlayingManager::instance().init(player);
            // In a listening room the room drives this player, and its transport goes to the room.
            JamService::instance().attachPlayer(player);
            // The presence follows this player from here (its first attempt is not waited for).
            DiscordRpcService::instance().init(player);
            // The overlay reads this player at each request of its page; it starts its server when
            // the stored setting says so. Not waited for: it absorbs its own failures.
            ObsWidgetService::instance().init(player);
            return player;
        },
        [](ServiceTree&, QObject* current) { return current; });

    // Made when a view first reads it; follows every notification of the player (a new track clears the
    // old lyrics at once and starts their lookup). A failure there is logged, never passed on.
    tree.setRulesFor<LyricsService>(
        [&s](ServiceTree& t) -> QObject* { return new LyricsService(s.spotifyApi, s.yandexMusicApi, &t); },
        [](ServiceTree& t, QObject* current) -> QObject* {
            auto* lyrics = qobject_cast<LyricsService*>(current);
            auto* player = t.get<AudioPlayerService>();
            if (lyrics && player) lyrics->followPlayer(player->currentTrack(), player->positionMs());
            return current;
        });

    // Made when the home screen first reads it; keeps its object when the SoundCloud client changes.
    tree.setRulesFor<HomeRecommendationsService>(
        [&s](ServiceTree& t) -> QObject* {
            std::optional<SoundCloudApi> soundCloud;
            if (SoundCloudApi* current = t.get<SoundCloudApi>()) soundCloud = *current;
            return new HomeRecommendationsService(s.hitmoApi.get(), soundCloud, s.spotifyApi, s.yandexMusicApi,
                                                  s.youTubeMusicApi.get(), &t);
        },
        [](ServiceTree&, QObject* current) { return current; });
}

// ---- the start-up order
//
// Every step of the start-up, in its order. Steps without a call belong to services that are not part
// of this build yet; they keep their place so that each joins where it belongs. Not in the table: the
// back-navigation hand-over and the loading of date-formatting data, which this toolkit does not need
// (no back navigation on the desktop; QLocale carries every locale's data).
QList<StartupStep> startupTable(Startup& s) {
    using G = StartupGroup;
    return {
        {"SorvaneEngineBinding.ensureInitialized", G::Ordered, sync([&s] {
             // The view's engine is the binding; SorvaneBinaryMessenger wraps its channel once it exists.
             s.view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
         })},
        {"registerSpicyLyricsLicenses", G::Ordered, sync([] { registerSpicyLyricsLicenses(); })},
        // libmpv refuses to start under a non-C numeric locale.
        {"MediaEngine.ensureInitialized", G::Ordered, sync([] { std::setlocale(LC_NUMERIC, "C"); })},
        // Routing's proxy choice joins the override here, before any service makes a client.
        {"SorvaneHttpOverrides.install", G::Ordered, sync([&s] {
             SorvaneHttpOverrides::install(*s.view->engine());
             network::NetworkRoutingService::instance().install();
         })},
        {"ErrorHandlers.install", G::Ordered, sync([&s] { installErrorHandlers(*s.view->engine()); })},
        {"WindowManager (main window)", G::Ordered, sync([&s] { prepareWindow(s); })},
        {"NetworkRoutingService.init", G::Ordered, [] {
             network::NetworkRoutingService& routing = network::NetworkRoutingService::instance();
             routing.setSubscriptions(network::SubscriptionManager::shared());
             return routing.init();
         }},

        {"OfflineManager.init", G::Parallel, [] { return OfflineManager::instance().init(); }},
        {"PluginManager.init", G::Parallel, [] { return PluginManager::instance().init(); }},
        {"LocalLibraryManager.init", G::Parallel, [] { return LocalLibraryManager::instance().init(); }},
        {"FavoritesManager.init", G::Parallel, [] { return FavoritesManager::instance().init(); }},
        {"FavoriteArtistsManager.init", G::Parallel, [] { return FavoriteArtistsManager::instance().init(); }},
        {"ThemeService.init", G::Parallel, [] { return ThemeService::instance().init(); }},
        {"FontService.init", G::Parallel, [] { return FontService::instance().init(); }},
        {"BackgroundService.init", G::Parallel, [] { return BackgroundService::instance().init(); }},
        {"KaraokeService.init", G::Parallel, [] { return KaraokeService::instance().init(); }},
        {"PlayerUiService.init", G::Parallel, [] { return PlayerUiService::instance().init(); }},
        {"UiScaleService.init", G::Parallel, [] { return UiScaleService::instance().init(); }},
        {"LyricsCache.init", G::Parallel, [] { return LyricsCache::init(); }},
        {"OnboardingService.init", G::Parallel, [] { return OnboardingService::instance().init(); }},

        {"CustomThemeManager.init", G::Ordered, [] { return CustomThemeManager::instance().init(); }},
        {"YoutubeCookieService.init", G::Ordered, [] { return YoutubeCookieService::instance().init(); }},
        {"NetworkRoutingService.start", G::Ordered, [] { return network::NetworkRoutingService::instance().start(); }},
        {"YouTubeAuthService.init", G::Ordered, [] { return YouTubeAuthService::instance().init(); }},
        {"SorvaneApiConfig.init", G::Ordered, [] { return SorvaneApiConfig::instance().init(); }},
        {"SorvaneAccountService.init", G::Ordered, [] { return SorvaneAccountService::instance().init(); }},
        {"GlyphService.init", G::Ordered, [] { return GlyphService::instance().init(); }},
        {"JamService.init", G::Ordered, [] { return JamService::instance().init(); }},

        // Sign-in state is read from storage only: nothing asks a service before the first frame.
        {"ClientIdProvider", G::Ordered, sync([&s] { s.clientIdProvider = new ClientIdProvider(processParent()); })},
        {"AuthService.initialize(validate: false)", G::Ordered, [&s] {
             s.authService = new AuthService(s.clientIdProvider, processParent());
             return s.authService->initialize(false);
         }},
        {"YandexAuthService.init(validate: false)", G::Ordered, [&s] {
             s.yandexAuthService = new YandexAuthService(nullptr, processParent());
             s.yandexAuthService->setCacheClearer([] { AudioFallbackResolver::shared()->clearCache(); });
             return s.yandexAuthService->init(false);
         }},
        {"YandexMusicApi", G::Ordered, sync([&s] {
             s.yandexMusicApi = new YandexMusicApi(s.yandexAuthService, nullptr, processParent());
         })},
        {"HitmoApi", G::Ordered, sync([&s] { s.hitmoApi = std::make_unique<HitmoApi>(); })},
        {"YouTubeMusicApi", G::Ordered, sync([&s] {
             s.youTubeMusicApi = std::make_unique<YouTubeMusicApi>(HttpClientFactory::create(processParent()));
         })},
        {"SpotifyAuthService.init(validate: false)", G::Ordered, [&s] {
             s.spotifyAuthService = new SpotifyAuthService(nullptr, processParent());
             return s.spotifyAuthService->init(false);
         }},
        {"SpotifyApi", G::Ordered, sync([&s] {
             s.spotifyApi = new SpotifyApi(&s.spotifyAuthService->tokenSource(), nullptr, processParent());
         })},

        {"PlaylistVisibilityService.init", G::Ordered, [] { return PlaylistVisibilityService::instance().init(); }},
        {"UniversalPlaylistImportService.init", G::Ordered, [] { return UniversalPlaylistImportService::instance().init(); }},
        {"LocaleService.init", G::Ordered, [] { return LocaleService::instance().init(); }},
        {"ListeningStatsService.init", G::Ordered, [] { return ListeningStatsService::instance().init(); }},

        // After the table: the service tree, the root view and the first-frame action (buildRoot).

        // Started together, awaited as one.
        {"Sign-ins re-validation (AuthService, YandexAuthService, SpotifyAuthService)", G::AfterFirstFrame, [&s]() -> QCoro::Task<> {
             std::optional<QCoro::Task<>> soundCloud;
             if (s.authService) soundCloud.emplace(s.authService->initialize(true));
             std::optional<QCoro::Task<>> yandex;
             if (s.yandexAuthService) yandex.emplace(s.yandexAuthService->init(true));
             std::optional<QCoro::Task<>> spotify;
             if (s.spotifyAuthService) spotify.emplace(s.spotifyAuthService->init(true));
             if (soundCloud) co_await std::move(*soundCloud);
             if (yandex) co_await std::move(*yandex);
             if (spotify) co_await std::move(*spotify);
         }},
        {"SorvanePlaylistService.init", G::AfterFirstFrame, [] { return SorvanePlaylistService::instance().init(); }},
        {"WorkshopService.init", G::AfterFirstFrame, [] { return WorkshopService::instance().init(); }},
        // The user's two scan switches: folders listed with their sub-folders, new files looked for at launch.
        {"LocalLibraryManager (scan switches)", G::AfterFirstFrame, []() -> QCoro::Task<> {
             PlayerUiService& ui = PlayerUiService::instance();
             LocalLibraryManager& library = LocalLibraryManager::instance();
             library.setRecursiveScan(ui.recursiveFolderScan());
             QObject::connect(&ui, &PlayerUiService::changed, &library,
                              [&ui, &library] { library.setRecursiveScan(ui.recursiveFolderScan()); });
             if (ui.autoRescanOnLaunch()) co_await library.refresh();
         }},
    };
}

void onFirstFrame(Startup& s) {
    if (s.firstFrameSeen) return;
    s.firstFrameSeen = true;
    qDebug().noquote() << QStringLiteral("[Startup] First frame: %1 ms").arg(s.stopwatch.elapsed());
    // The playback engine's libraries load once the program is used (or at a first play from the
    // desktop's media controls): a window left untouched does not hold them.
    MpvLibrary::preloadAtFirstInput(QCoreApplication::instance());
    s.sequence->startAfterFirstFrame();
}

// The home view the root view will build (the setup or the main screen), and the views inside it that
// its first frame shows.
QList<QUrl> firstFrameViewUrls() {
    const SorvaneAppState& state = SorvaneAppState::instance();
    if (!state.showsMainScreen())
        return state.onboardingScreenAvailable() ? QList<QUrl>{state.onboardingScreenUrl()} : QList<QUrl>{};
    if (!state.mainScreenAvailable()) return {};
    return QList<QUrl>{state.mainScreenUrl()} + MainScreenController::firstFrameViewUrls();
}

bool buildRoot(Startup& s) {
    s.tree = new ServiceTree(processParent());
    ServiceTree::setCurrent(s.tree);
    SorvaneAppState::instance().setWindowStateSink(reportWindowState);
    SorvaneAppState::instance().setTextScaleSource(
        [] { return UiScaleService::instance().scale() * FontService::instance().fontScale(); },
        {&UiScaleService::instance(), &FontService::instance()});
    declareTreeEntries(s);
    TrackSourceExtension::setEnglishProvider([] { return LocaleService::instance().isEn(); });

    QQuickView& view = *s.view;
    // frameSwapped comes from the render thread: hop to the UI thread and act on the first one only.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&s] { onFirstFrame(s); }, Qt::QueuedConnection);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    const QUrl url(QString::fromLatin1(kRootViewUrl));
    if (s.rootComponent && s.rootComponent->isReady())
        view.setContent(url, s.rootComponent, s.rootComponent->create());
    else
        view.setSource(url);
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors()) qWarning().noquote() << "[Startup]" << error.toString();
        return false;
    }
    return true;
}

QCoro::Task<> run(Startup& s) {
    // The steps register the shipped fonts while the window holds no text yet. Told of it, the window
    // would drop every font engine at its first frame and lay out each text of the root view again.
    QObject::disconnect(qGuiApp, &QGuiApplication::fontDatabaseChanged, s.view, nullptr);
    // The task runs at once, up to the first step that waits (for a store, the keychain): the engine's
    // own steps are done by then, and so is the first group, which reads whether the setup is done.
    // While the steps wait, the engine's loader thread reads the code of the root view and of the
    // views its first frame builds, which building them would otherwise wait for on this thread (a
    // view built before its code has arrived waits for it then, as it would have).
    QCoro::Task<> steps = s.sequence->runUntilFirstFrame();
    QQmlEngine* engine = s.view->engine();
    s.rootComponent = new QQmlComponent(engine, QUrl(QString::fromLatin1(kRootViewUrl)), QQmlComponent::Asynchronous, s.view);
    for (const QUrl& url : firstFrameViewUrls())
        s.firstFrameViews.push_back(std::make_unique<QQmlComponent>(engine, url, QQmlComponent::Asynchronous));
    co_await std::move(steps);
    if (s.rootComponent->isLoading()) co_await qCoro(s.rootComponent, &QQmlComponent::statusChanged);
    QObject::connect(qGuiApp, SIGNAL(fontDatabaseChanged()), s.view, SLOT(handleFontDatabaseChanged()));
    s.rootBuilt = buildRoot(s);
    // The views built from them hold their code from here on.
    s.firstFrameViews.clear();
    if (s.rootBuilt && s.showWindow) std::exchange(s.showWindow, {})();
}

}  // namespace

bool appMain(QQuickView& view, const QStringList& /*arguments*/) {
    // Made before any service keeps a channel in a static, so it is destroyed after all of them
    // (the runner makes it earlier still; a host without the runner's channels does not).
    ChannelMessenger::instance();
    static Startup s;
    s.stopwatch.start();
    s.view = &view;
    s.sequence = std::make_unique<StartupSequence>(startupTable(s));
    QCoro::waitFor(run(s));
    if (!s.rootBuilt) return false;
    if (const QStringList absent = s.sequence->absentSteps(); !absent.isEmpty())
        qDebug().noquote() << "[Startup] Not part of this build:" << absent.join(QStringLiteral(", "));
    return true;
}

}  // namespace sorvane

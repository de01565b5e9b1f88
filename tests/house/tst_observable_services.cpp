// Every observable service carries the one changed() of the observable-service base and declares no
// second one, and each property it names that signal for resolves to it (a NOTIFY that does not
// resolve leaves QML bindings on the property stale, without a warning at build time).
#include "core/account/sorvane_account_service.h"
#include "core/auth/auth_service.h"
#include "core/web_clients/youtube_cookie_service.h"
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/appearance/ui_scale_service.h"
#include "core/auth/spotify_auth_service.h"
#include "core/auth/yandex_auth_service.h"
#include "core/auth/youtube_auth_service.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/discord/discord_rpc_service.h"
#include "core/glyph/glyph_service.h"
#include "core/home_recommendations/home_recommendations_service.h"
#include "core/jam/jam_service.h"
#include "core/library_services/playlist_visibility_service.h"
#include "core/library_services/universal_playlist_import_service.h"
#include "core/localization/app_strings.h"
#include "core/localization/locale_service.h"
#include "core/lyrics_service/lyrics_service.h"
#include "core/lyrics_view/karaoke_service.h"
#include "core/network_routing/network_routing_service.h"
#include "core/subscription_manager/subscription_manager.h"
#include "core/onboarding/live_preview_state.h"
#include "core/onboarding/service_sign_in.h"
#include "core/overlay/obs_widget_service.h"
#include "core/platform/observable_service.h"
#include "core/player/audio_player_service.h"
#include "core/player/equalizer_service.h"
#include "core/player/listening_stats_service.h"
#include "core/player_ui/mini_download_state.h"
#include "core/player_ui/playback_progress.h"
#include "core/player_ui/player_chrome.h"
#include "core/player_ui/player_ui_settings.h"
#include "core/plugins/plugin_manager.h"
#include "core/search/unified_search.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/onboarding/onboarding_service.h"
#include "core/social/jam_room_link.h"
#include "core/social/sorvane_social_service.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/local_library_manager.h"
#include "core/storage/offline_manager.h"
#include "core/appearance/shell_appearance.h"
#include "core/visualizer/visualizer_settings.h"
#include "core/wave/wave_controller.h"
#include "core/workshop/workshop_service.h"

#include <QMetaProperty>
#include <QtTest>

using namespace sorvane;

// Lets the pointer type be stored in a QVariant, which the data table's column and QFETCH both
// need.
Q_DECLARE_METATYPE(const QMetaObject*)

// Keeps the library in a link that drops unused ones (the table reads only its meta-objects).
void qml_register_types_Sorvane();

// The checks read only static meta-objects and create no service, so nothing here starts a
// connection, reads settings or depends on the order of the rows.
class TestObservableServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A service is checked only if it has a row here, so a new one needs its header above and a
    // line in this table. The row name serves to identify the service in the output and has no
    // influence on the check.
    void carriesTheBaseSignal_data() {
        QTest::addColumn<const QMetaObject*>("meta");
        QTest::newRow("AppStrings") << &sorvane::AppStrings::staticMetaObject;
        QTest::newRow("AudioPlayerService") << &sorvane::AudioPlayerService::staticMetaObject;
        QTest::newRow("AuthService") << &sorvane::AuthService::staticMetaObject;
        QTest::newRow("BackgroundService") << &sorvane::BackgroundService::staticMetaObject;
        QTest::newRow("CustomThemeManager") << &sorvane::CustomThemeManager::staticMetaObject;
        QTest::newRow("DiscordRpcService") << &sorvane::DiscordRpcService::staticMetaObject;
        QTest::newRow("EqualizerService") << &sorvane::EqualizerService::staticMetaObject;
        QTest::newRow("FavoriteArtistsManager") << &sorvane::FavoriteArtistsManager::staticMetaObject;
        QTest::newRow("FavoritesManager") << &sorvane::FavoritesManager::staticMetaObject;
        QTest::newRow("FontService") << &sorvane::FontService::staticMetaObject;
        QTest::newRow("GlyphService") << &sorvane::GlyphService::staticMetaObject;
        QTest::newRow("HomeRecommendationsService") << &sorvane::HomeRecommendationsService::staticMetaObject;
        // A few classes live in a nested namespace, here social and further down network, so their
        // rows spell it out. The row name leaves it away.
        QTest::newRow("JamRoomLink") << &sorvane::social::JamRoomLink::staticMetaObject;
        QTest::newRow("JamService") << &sorvane::JamService::staticMetaObject;
        QTest::newRow("KaraokeService") << &sorvane::KaraokeService::staticMetaObject;
        QTest::newRow("ListeningStatsService") << &sorvane::ListeningStatsService::staticMetaObject;
        QTest::newRow("LivePreviewState") << &sorvane::LivePreviewState::staticMetaObject;
        QTest::newRow("LocalLibraryManager") << &sorvane::LocalLibraryManager::staticMetaObject;
        QTest::newRow("LocaleService") << &sorvane::LocaleService::staticMetaObject;
        QTest::newRow("LyricsService") << &sorvane::LyricsService::staticMetaObject;
        QTest::newRow("MiniDownloadState") << &sorvane::MiniDownloadState::staticMetaObject;
        QTest::newRow("NetworkRoutingService") << &sorvane::network::NetworkRoutingService::staticMetaObject;
        QTest::newRow("ObsWidgetService") << &sorvane::ObsWidgetService::staticMetaObject;
        QTest::newRow("OfflineManager") << &sorvane::OfflineManager::staticMetaObject;
        QTest::newRow("OnboardingService") << &sorvane::OnboardingService::staticMetaObject;
        QTest::newRow("PlaybackProgress") << &sorvane::PlaybackProgress::staticMetaObject;
        QTest::newRow("PlayerChrome") << &sorvane::PlayerChrome::staticMetaObject;
        QTest::newRow("PlayerUiService") << &sorvane::PlayerUiService::staticMetaObject;
        QTest::newRow("PlayerUiSettings") << &sorvane::PlayerUiSettings::staticMetaObject;
        QTest::newRow("PlaylistVisibilityService") << &sorvane::PlaylistVisibilityService::staticMetaObject;
        QTest::newRow("PluginManager") << &sorvane::PluginManager::staticMetaObject;
        QTest::newRow("ServiceSignIn") << &sorvane::ServiceSignIn::staticMetaObject;
        QTest::newRow("ShellAppearance") << &sorvane::ShellAppearance::staticMetaObject;
        QTest::newRow("SorvaneAccountService") << &sorvane::SorvaneAccountService::staticMetaObject;
        QTest::newRow("SorvaneApiConfig") << &sorvane::SorvaneApiConfig::staticMetaObject;
        QTest::newRow("SorvanePlaylistService") << &sorvane::SorvanePlaylistService::staticMetaObject;
        QTest::newRow("SorvaneSocialService") << &sorvane::SorvaneSocialService::staticMetaObject;
        // None of the headers above bears this class's name; its declaration comes in through one
        // of them, so removing a header that looks unneeded can break this row.
        QTest::newRow("SorvaneSpeakerService") << &sorvane::SorvaneSpeakerService::staticMetaObject;
        QTest::newRow("SpotifyAuthService") << &sorvane::SpotifyAuthService::staticMetaObject;
        QTest::newRow("SubscriptionManager") << &sorvane::network::SubscriptionManager::staticMetaObject;
        QTest::newRow("ThemeService") << &sorvane::ThemeService::staticMetaObject;
        QTest::newRow("UiScaleService") << &sorvane::UiScaleService::staticMetaObject;
        QTest::newRow("UnifiedSearch") << &sorvane::UnifiedSearch::staticMetaObject;
        QTest::newRow("UniversalPlaylistImportService") << &sorvane::UniversalPlaylistImportService::staticMetaObject;
        QTest::newRow("VisualizerSettings") << &sorvane::VisualizerSettings::staticMetaObject;
        QTest::newRow("WaveController") << &sorvane::WaveController::staticMetaObject;
        QTest::newRow("WorkshopService") << &sorvane::WorkshopService::staticMetaObject;
        QTest::newRow("YandexAuthService") << &sorvane::YandexAuthService::staticMetaObject;
        QTest::newRow("YouTubeAuthService") << &sorvane::YouTubeAuthService::staticMetaObject;
        QTest::newRow("YoutubeCookieService") << &sorvane::YoutubeCookieService::staticMetaObject;
    }
    // Goes from the class to its properties: first that it derives from the base, then that
    // changed() is the base's own signal, and last that each notify signal can be found.
    void carriesTheBaseSignal() {
        QFETCH(const QMetaObject*, meta);
        const QMetaObject& base = ObservableService::staticMetaObject;
        // inherits() follows the whole chain of base classes, so a service may derive from the
        // base through another class in between.
        QVERIFY(meta->inherits(&base));
        // The most derived declaration is found first: a second changed() would have another index.
        QCOMPARE(meta->indexOfSignal("changed()"), base.indexOfSignal("changed()"));
        // The count covers inherited properties too, so starting from 0 also checks those of
        // QObject and of any class in between.
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // Properties declared without NOTIFY, such as constant ones, have no signal to resolve
            // and are passed over.
            if (!property.hasNotifySignal()) continue;
            // A signal inherited from a base class is unknown to moc when it handles the service's
            // header, so only its name is recorded and Qt looks it up at run time. A name that
            // matches nothing gives an invalid method, and the message then tells which property
            // it was.
            QVERIFY2(property.notifySignal().isValid(), property.name());
        }
    }

    // Taking the function's address is enough of a reference to make the linker keep it. It is not
    // called, so no QML types are registered in this test.
    void staysLinked() { QVERIFY(&qml_register_types_Sorvane); }
};

// Reading meta-objects needs neither a window nor a display, so a plain QCoreApplication is
// enough, even for the services that deal with appearance.
QTEST_GUILESS_MAIN(TestObservableServices)
#include "tst_observable_services.moc"

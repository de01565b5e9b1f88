/*
 * Gives the player bar one QML singleton through which it reaches the rest of the application. The
 * constructor subscribes to the service tree, whose entry changes lead to refreshPlayer or
 * wireClients, so the player and the clients behind the like actions follow the tree. Artwork
 * choices are packed into maps that QML can read, and the slider calculations are forwarded to
 * player_ui.
 */
#include "player_bar_services.h"

#include "ui/shell/navigation_service.h"

#include "core/web_clients/hitmo_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/appearance/background_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/service_tree/service_tree.h"
#include "core/player_ui/player_ui_settings.h"
#include "core/player_ui/seek_math.h"
#include "core/platform/qml_singleton.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickItem>

namespace sorvane {

PlayerBarServices& PlayerBarServices::instance() {
    static PlayerBarServices services;
    return services;
}

PlayerBarServices* PlayerBarServices::create(QQmlEngine*, QJSEngine*) {
    // The constructor does not look up a player, so this is where QML's instance gets its first
    // one. C++ code that only calls instance() sees a null player until refreshPlayer finds one or
    // setPlayer gives one.
    auto* services = qmlSingleton(&instance());
    services->refreshPlayer();
    return services;
}

PlayerBarServices::PlayerBarServices() {
    // The tree is looked up once, at the first instance() call: it has to be current by then for
    // its later entry changes to be followed here.
    if (ServiceTree* tree = ServiceTree::current()) {
        connect(tree, &ServiceTree::entryChanged, this, [this](const QString& type) {
            if (type == ServiceTree::nameOf<AudioPlayerService>()) refreshPlayer();
            if (type == ServiceTree::nameOf<YandexMusicApi>() || type == ServiceTree::nameOf<SpotifyApi>()) wireClients();
        });
    }
    // The player-interface settings are read from their singleton directly.
    PlayerUiSettings::instance().setSource(&PlayerUiService::instance());
    // Covers the clients as they stand now; the connection above reports only later changes.
    wireClients();
}

void PlayerBarServices::wireClients() {
    ServiceTree* tree = ServiceTree::current();
    // Without a tree both clients are passed as null.
    m_actions.setClients(tree ? tree->get<YandexMusicApi>() : nullptr,
                         tree ? tree->get<SpotifyApi>() : nullptr);
}

void PlayerBarServices::refreshPlayer() {
    // A player given by setPlayer wins over the tree for as long as it lives. m_player is a
    // QPointer and becomes null when that object is destroyed, after which the lookup below
    // applies again even though m_playerGiven is still true.
    if (m_playerGiven && m_player) return;
    AudioPlayerService* player = nullptr;
    // The tree makes the player at its first read, as any view selecting from it would.
    if (ServiceTree* tree = ServiceTree::current()) player = tree->get<AudioPlayerService>();
    // Falls back to the player's own instance when there is no tree or the tree yields none.
    if (!player) player = AudioPlayerService::instance();
    if (player == m_player) return;
    m_player = player;
    Q_EMIT playerChanged();
}

void PlayerBarServices::setPlayer(AudioPlayerService* player) {
    // Passing null ends the override: the player is null from here until the next refreshPlayer
    // reads the tree again.
    m_playerGiven = player != nullptr;
    if (player == m_player) return;
    m_player = player;
    Q_EMIT playerChanged();
}

void PlayerBarServices::toggleLike(const Track& track) { m_actions.toggleLike(track); }

void PlayerBarServices::toggleDislike(const Track& track, QObject* view) {
    // The callback may outlive the view, so it holds a QPointer and answers false once the view is
    // gone; a null view also gives false. An object that is not a QQuickItem has no visibility to
    // ask and counts as shown. For an item, isVisible() is also false when one of its parents is
    // hidden.
    QPointer<QObject> guard(view);
    m_actions.toggleDislike(track, m_player, [guard] {
        if (!guard) return false;
        auto* item = qobject_cast<QQuickItem*>(guard.data());
        return !item || item->isVisible();
    });
}

void PlayerBarServices::copyTrack(const Track& track) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(PlayerBarActions::copyText(track));
}

QVariantMap PlayerBarServices::artwork(const Track& track) const {
    const BackgroundService& background = BackgroundService::instance();
    return artworkWith(track, background.customCoverPathText(), background.customCoverOverrideAll());
}

QVariantMap PlayerBarServices::artworkWith(const Track& track, const QString& customPath, bool overrideAll) const {
    const ArtworkChoice choice = PlayerBarActions::chooseArtwork(track, customPath, overrideAll);
    // Preset to the fallback, so the Placeholder case below has nothing to assign.
    QString kind = QStringLiteral("placeholder");
    switch (choice.kind) {
    case ArtworkChoice::Kind::LocalFile: kind = QStringLiteral("local"); break;
    case ArtworkChoice::Kind::Url: kind = QStringLiteral("url"); break;
    case ArtworkChoice::Kind::CustomCover: kind = QStringLiteral("custom"); break;
    case ArtworkChoice::Kind::Placeholder: break;
    }
    QVariantMap headers;
    // The test is on the track's source, not on the chosen kind, so headers are requested for a
    // local or custom cover of such a track too. Tracks from other sources get an empty map.
    if (track.source == TrackSource::hitmo) {
        const auto h = HitmoApi::requestHeaders(QUrl(choice.source));
        for (auto it = h.cbegin(); it != h.cend(); ++it) headers.insert(it.key(), it.value());
    }
    // The keys are what QML reads by name, so a renamed key breaks its readers without a compile
    // error. customExists is checked on disk during this call; a file that appears later shows up
    // only when the map is built again.
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("source"), choice.source},
            {QStringLiteral("customIsGif"), choice.customIsGif},
            {QStringLiteral("fallbackToCustom"), choice.fallbackToCustom},
            {QStringLiteral("customPath"), customPath},
            {QStringLiteral("customExists"), !customPath.isEmpty() && QFileInfo::exists(customPath)},
            {QStringLiteral("headers"), headers}};
}

void PlayerBarServices::openArtist(const Track& track) {
    // The user travels twice: whole, wrapped in a QVariant, and as its bare id beside the track's
    // source.
    const SoundCloudUser user = track.user();
    NavigationService::instance().openArtist(PlayerBarActions::artistNameFor(track), QVariant::fromValue(user),
                                             track.source, user.id);
}

// The cast cuts off the fraction instead of rounding: 1999.7 ms is formatted as 1999.
QString PlayerBarServices::formatDuration(double ms) const { return player_ui::formatDuration(static_cast<qint64>(ms)); }
QString PlayerBarServices::progressControlKind(const QString& style) const { return player_ui::progressControlKind(style); }
double PlayerBarServices::studioTouchHeight(const QString& style) const { return player_ui::studioTouchHeight(style); }
double PlayerBarServices::studioThumbLeft(double v, double width, double diameter) const {
    return player_ui::studioThumbLeft(v, width, diameter);
}
double PlayerBarServices::snapToPixels(double fraction, double pixels) const {
    return player_ui::snapToPixels(fraction, pixels);
}

// Position and duration both lose their fraction before the calculation, so 1500.9 of 3000.5 ms is
// treated as 1500 of 3000; pixels keeps its fraction.
double PlayerBarServices::pacedProgress(double positionMs, double durationMs, double pixels) const {
    return player_ui::pacedProgress(static_cast<qint64>(positionMs), static_cast<qint64>(durationMs), pixels);
}

double PlayerBarServices::capsuleShownFraction(double v, double sweep) const {
    return player_ui::capsuleShownFraction(v, sweep);
}
bool PlayerBarServices::capsuleEdgeMarkVisible(double fill, double width) const {
    return player_ui::capsuleEdgeMarkVisible(fill, width);
}
double PlayerBarServices::capsuleHoverBubbleLeft(double hover, double width) const {
    return player_ui::capsuleHoverBubbleLeft(hover, width);
}
double PlayerBarServices::capsuleEndInset(double x0, double x1, double width, double height) const {
    return player_ui::capsuleEndInset(x0, x1, width, height);
}
QColor PlayerBarServices::onAccent(const QColor& accent) const { return player_ui::onAccentColor(accent); }

}  // namespace sorvane

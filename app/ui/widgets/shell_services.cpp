/*
 * Gives the shell one shared object that condenses service state into a few values: the number of
 * active downloads, whether a track is loaded, and the account. It listens to the download store,
 * the current player and, where available, the service tree, and signals downloads and track
 * presence just when the derived value really changes. When the tree reports a new player entry,
 * the player is looked up again and the connection moved over to it.
 */
#include "shell_services.h"

#include "core/platform/qml_singleton.h"
#include "core/player/audio_player_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/storage/offline_manager.h"

#if __has_include("core/service_tree/service_tree.h")
#include "core/service_tree/service_tree.h"
#define SORVANE_HAS_SERVICE_TREE 1
#endif

#include <QJSEngine>

namespace sorvane {

ShellServices& ShellServices::instance() {
    static ShellServices services;
    return services;
}

// Looks the player up again when QML asks for the singleton, since the shared instance may have
// been built before a player existed.
ShellServices* ShellServices::create(QQmlEngine*, QJSEngine*) {
    auto* services = qmlSingleton(&instance());
    services->refreshPlayer();
    return services;
}

ShellServices::ShellServices() {
    connect(&OfflineManager::instance(), &OfflineManager::changed, this, [this] {
        const int count = activeDownloadsCount();
        // The store's signal covers more than this number, so notifications that leave the count
        // unchanged stop here.
        if (count == m_lastDownloads) return;
        m_lastDownloads = count;
        Q_EMIT activeDownloadsCountChanged();
    });
    // Sets the starting value, so the first notification is compared with the real count.
    m_lastDownloads = activeDownloadsCount();
#ifdef SORVANE_HAS_SERVICE_TREE
    if (ServiceTree* tree = ServiceTree::current()) {
        connect(tree, &ServiceTree::entryChanged, this, [this](const QString& type) {
            if (type == ServiceTree::nameOf<AudioPlayerService>()) refreshPlayer();
        });
    }
#endif
}

int ShellServices::activeDownloadsCount() const { return OfflineManager::instance().activeDownloadsCount(); }

void ShellServices::refreshPlayer() {
    AudioPlayerService* player = nullptr;
#ifdef SORVANE_HAS_SERVICE_TREE
    // The tree makes the player at its first read, as any view selecting from it would.
    if (ServiceTree* tree = ServiceTree::current()) player = tree->get<AudioPlayerService>();
#endif
    if (!player) player = AudioPlayerService::instance();
    attachPlayer(player);
}

void ShellServices::attachPlayer(AudioPlayerService* player) {
    if (player != m_player) {
        disconnect(m_playerConnection);
        m_player = player;
        if (player)
            m_playerConnection = connect(player, &AudioPlayerService::currentTrackChanged, this,
                                         &ShellServices::updateHasTrack);
    }
    // Runs even when the player is the same, so the flag is brought up to date on each refresh.
    updateHasTrack();
}

void ShellServices::updateHasTrack() {
    // Only the flip of "a track is loaded" matters to the frame, not every track change.
    const bool has = m_player && m_player->hasCurrentTrack();
    // Going from one track to the next keeps the flag true and emits nothing; loading the first
    // track or losing the last one does.
    if (has == m_hasCurrentTrack) return;
    m_hasCurrentTrack = has;
    Q_EMIT hasCurrentTrackChanged();
}

// An empty address stays empty and is not passed to the resolver.
QString ShellServices::resolveMediaUrl(const QString& address) const {
    return address.isEmpty() ? QString() : SorvaneApiConfig::resolveUrl(address);
}

// Both values are stored before the single signal, so listeners never see a new user with the old
// token state.
void ShellServices::setAccount(const QVariantMap& user, bool hasToken) {
    m_user = user;
    m_hasToken = hasToken;
    Q_EMIT accountChanged();
}

}  // namespace sorvane

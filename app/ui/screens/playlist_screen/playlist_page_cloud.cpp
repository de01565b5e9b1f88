/*
 * Connects the playlist page to the account and cloud playlist services through a small interface.
 * make() returns the object from an installed factory or, without one, an adapter that forwards
 * calls to the service singletons and passes on their change signals.
 */
#include "playlist_page_cloud.h"

#include "core/account/sorvane_account_service.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"

namespace sorvane {
namespace {

// Constructed on first use, so it can be set during static initialisation.
PlaylistPageCloud::Factory& factory() {
    static PlaylistPageCloud::Factory f;
    return f;
}

// The account and cloud playlist services of the application.
class ServiceCloud : public PlaylistPageCloud {
public:
    ServiceCloud() {
        connect(&SorvanePlaylistService::instance(), &SorvanePlaylistService::changed, this, &PlaylistPageCloud::changed);
        connect(&SorvaneAccountService::instance(), &SorvaneAccountService::changed, this, &PlaylistPageCloud::changed);
    }
    // Needs both a user and a non-empty token; a known user without a token counts as signed out.
    bool isSignedIn() const override {
        const SorvaneAccountService& account = SorvaneAccountService::instance();
        return account.currentUser().has_value() && account.token().has_value() && !account.token()->isEmpty();
    }
    // Compares titles exactly, including case; among equal titles the first wins.
    std::optional<QString> ownPlaylistId(const QString& title) const override {
        for (const SorvanePlaylist& p : SorvanePlaylistService::instance().myPlaylists())
            if (p.title == title) return p.id;
        return std::nullopt;
    }
    QCoro::Task<bool> publish(QString title, QString description, QString coverUrl, TrackList tracks) override {
        std::optional<QString> cover;
        // An empty address is sent as no cover.
        if (!coverUrl.isEmpty()) cover = coverUrl;
        const auto made = co_await SorvanePlaylistService::instance().publishPlaylistToSorvane(
            title, description, cover, tracks);
        co_return made.has_value();
    }
    QString errorText() const override { return SorvanePlaylistService::instance().errorText(); }
    QCoro::Task<bool> setCover(QString playlistId, QString path) override {
        co_return co_await SorvanePlaylistService::instance().updatePlaylist(playlistId, path);
    }
    QCoro::Task<bool> deletePlaylist(QString playlistId) override {
        co_return co_await SorvanePlaylistService::instance().deletePlaylist(playlistId);
    }
};

}  // namespace

void PlaylistPageCloud::setFactory(Factory f) { factory() = std::move(f); }

// The adapter is new on each call and has no parent, so the caller must delete it or give it one.
PlaylistPageCloud* PlaylistPageCloud::make() {
    if (factory()) return factory()();
    return new ServiceCloud;
}

}  // namespace sorvane

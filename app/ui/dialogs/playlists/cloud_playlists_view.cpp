#include "cloud_playlists_view.h"

#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/platform/qml_singleton.h"
#include "ui/widgets/track_views.h"

namespace sorvane {

CloudPlaylistsView::CloudPlaylistsView() {
    connect(&SorvanePlaylistService::instance(), &SorvanePlaylistService::changed, this, [this] {
        ++m_revision;
        Q_EMIT changed();
    });
}

CloudPlaylistsView& CloudPlaylistsView::instance() {
    static CloudPlaylistsView view;
    return view;
}

CloudPlaylistsView* CloudPlaylistsView::create(QQmlEngine*, QJSEngine*) {
    return qmlSingleton(&instance());
}

bool CloudPlaylistsView::isInAnyPlaylist(const QVariant& track) const {
    const std::optional<Track> t = TrackViews::toTrack(track);
    return t && SorvanePlaylistService::instance().isTrackInAnyPlaylist(*t);
}

}  // namespace sorvane

/*
 * Caches two flags for one track and reads both again whenever the store reports a change or the
 * track id is replaced.
 */
#include "track_like_state.h"

#include "core/storage/favorites_manager.h"

namespace sorvane {

TrackLikeState::TrackLikeState(QObject* parent) : TrackLikeState(&FavoritesManager::instance(), parent) {}

TrackLikeState::TrackLikeState(FavoritesManager* store, QObject* parent) : QObject(parent), m_store(store) {
    // No first refresh is needed: the id starts empty, which matches the initial false flags.
    connect(m_store, &FavoritesManager::changed, this, &TrackLikeState::refresh);
}

void TrackLikeState::setTrackId(const QString& id) {
    if (id == m_trackId) return;
    m_trackId = id;
    Q_EMIT trackIdChanged();
    refresh();
}

void TrackLikeState::refresh() {
    // Without a track the store is not asked, and both flags fall to false.
    const bool liked = !m_trackId.isEmpty() && m_store->isLiked(m_trackId);
    const bool disliked = !m_trackId.isEmpty() && m_store->isDisliked(m_trackId);
    if (liked != m_liked) {
        m_liked = liked;
        Q_EMIT likedChanged();
    }
    if (disliked != m_disliked) {
        m_disliked = disliked;
        Q_EMIT dislikedChanged();
    }
}

}  // namespace sorvane

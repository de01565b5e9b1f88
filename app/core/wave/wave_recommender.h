#pragma once

#include "core/models/track.h"
#include "core/wave/wave_catalog.h"
#include "core/wave/wave_profile.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class FavoriteArtistsManager;
class FavoritesManager;

struct WaveRequest {
    std::optional<Track> seed;
    // "balanced", "new" or "familiar"; any other text counts as balanced.
    QString mode = QStringLiteral("balanced");
    QList<TrackSource> sources;
    int count = 10;
    // Tracks that must not come (played in this wave, already queued).
    std::function<bool(const Track&)> isExcluded;
    // Whether liked tracks themselves may be part of the batch (the familiar share of the mode).
    bool includeLikedTracks = true;
};

// The own wave engine: picks tracks from what this computer knows (the liked tracks, the followed
// artists, the learned profile and the seed) by searching the enabled sources for related material.
// Never a disliked track, never one the request excludes, never the same recording twice, at most two
// tracks of one artist per batch and no artist twice in a row while others are left. "new" leans
// towards artists the user has not met, "familiar" towards known ones and the liked tracks.
class WaveRecommender {
public:
    static constexpr int kDefaultDeadlineMs = 10000;

    WaveRecommender(std::shared_ptr<WaveCatalog> catalog, WaveProfile* profile);

    // The stores read; the process-wide ones when not set.
    void setStores(FavoritesManager* favorites, FavoriteArtistsManager* artists);
    // The limit of all searches of one batch together.
    void setDeadlineMs(int ms) { m_deadlineMs = ms; }

    QCoro::Task<QList<Track>> recommend(WaveRequest request);

    // True when the track may never be offered: disliked in the library or in the profile.
    bool isDisliked(const Track& track) const;
    // How many searches of the last batch did not answer within the deadline.
    int lateAnswers() const { return m_lateAnswers; }

private:
    struct Query {
        enum Kind { Search, Related } kind = Search;
        TrackSource source = TrackSource::soundCloud;
        QString text;
        Track track;
    };

    FavoritesManager& favorites() const;
    FavoriteArtistsManager& artists() const;

    std::shared_ptr<WaveCatalog> m_catalog;
    WaveProfile* m_profile;
    FavoritesManager* m_favorites = nullptr;
    FavoriteArtistsManager* m_artists = nullptr;
    int m_deadlineMs = kDefaultDeadlineMs;
    int m_lateAnswers = 0;
};

}  // namespace sorvane

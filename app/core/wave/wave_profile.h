#pragma once

#include "core/models/track.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace sorvane {

// What the own wave engine has learned on this computer: how the user treats each artist in the
// wave (plays, finished tracks, skips, dislikes, with a score), and the disliked set of track and
// family keys. Kept in the settings store as one JSON text.
class WaveProfile {
public:
    static constexpr const char* kProfileKey = "sorvane_wave_profile_v1";

    struct ArtistStats {
        QString name;  // as last seen
        TrackSource source = TrackSource::soundCloud;
        int plays = 0;
        int completions = 0;
        int skips = 0;
        int dislikes = 0;
        double score = 0;
    };

    // Reads the stored profile (current key, else the legacy one). A profile that cannot be read is
    // dropped from the store and the profile starts empty.
    void load();
    void save() const;
    // Forgets everything and deletes the stored profile under both keys.
    void reset();

    void recordPlay(const Track& track);
    void recordCompletion(const Track& track);
    void recordSkip(const Track& track);
    // A skipped, disliked play: the track's key and family key join the disliked set.
    void recordDislike(const Track& track);

    bool isDisliked(const Track& track) const;
    double artistScore(const QString& artistName) const;
    const QHash<QString, ArtistStats>& artists() const { return m_artists; }
    // The best-scored artists with a positive score, best first.
    QList<ArtistStats> topArtists(int count) const;
    bool isEmpty() const { return m_artists.isEmpty() && m_dislikedKeys.isEmpty() && m_dislikedFamilies.isEmpty(); }

    // Folded, letters and digits only: "Massive Attack" and "massive-attack" meet.
    static QString normalize(const QString& text);
    // The first credited artist, folded ("A feat. B", "A & B", "A, B" give "a").
    static QString artistKey(const QString& artist);
    // One recording across services: artist and title, folded.
    static QString trackKey(const Track& track);
    // The song behind its versions: the title without bracketed notes and "- … remix/edit/version"
    // tails, with the first artist, folded.
    static QString familyKey(const Track& track);

private:
    ArtistStats& statsFor(const Track& track);
    static double scoreOf(const ArtistStats& stats);

    QHash<QString, ArtistStats> m_artists;  // by artistKey
    QSet<QString> m_dislikedKeys;
    QSet<QString> m_dislikedFamilies;
};

}  // namespace sorvane

#include "now_playing_queue.h"

#include <QSet>

namespace sorvane::now_playing {

std::optional<Track> nextUp(const TrackList& queue, int currentIndex, bool repeatOne) {
    if (currentIndex + 1 >= 0 && currentIndex + 1 < queue.size()) return queue[currentIndex + 1];
    if (repeatOne && !queue.isEmpty()) {
        if (currentIndex >= 0 && currentIndex < queue.size()) return queue[currentIndex];
        return queue.first();
    }
    return std::nullopt;
}

QString nextUpLine(const Track& track) {
    QString artist = track.artist;
    if (artist.isEmpty()) artist = track.user().username;
    if (artist.isEmpty()) artist = QStringLiteral("Sorvane");
    return track.title + QStringLiteral(" • ") + artist;
}

QString similarQuery(const Track& track) { return track.genre.isEmpty() ? track.artist : track.genre; }

TrackList similarToAppend(const QList<SoundCloudTrack>& results, const Track& current, const TrackList& queue) {
    QSet<QString> seen;
    seen.insert(current.id);
    for (const Track& t : queue) seen.insert(t.id);
    TrackList out;
    for (const SoundCloudTrack& result : results) {
        if (QString::number(result.id) == current.sourceId) continue;
        Track track = Track::fromSoundCloud(result);
        if (seen.contains(track.id)) continue;
        seen.insert(track.id);
        out.append(track);
    }
    return out;
}

QString queueLinkText(int count) {
    return count > 0 ? QStringLiteral("Queue (%1 tracks)").arg(count) : QStringLiteral("Queue is empty");
}

}  // namespace sorvane::now_playing

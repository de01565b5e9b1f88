#pragma once

#include "core/models/soundcloud_track.h"
#include "core/models/track.h"

#include <optional>

namespace sorvane::now_playing {

// The track the next-up card names: the entry after the current one; at the end of the queue with
// repeat-one on, the current track (it is the one that plays again), else none.
std::optional<Track> nextUp(const TrackList& queue, int currentIndex, bool repeatOne);
// "title • artist", the artist falling back to the user's name and then to "Sorvane".
QString nextUpLine(const Track& track);

// The similar-tracks search: the genre when set, else the artist.
QString similarQuery(const Track& track);
// The results worth appending, in their order: not the track itself, not one already queued and not
// a repeat within the results.
TrackList similarToAppend(const QList<SoundCloudTrack>& results, const Track& current, const TrackList& queue);

// "Queue (n tracks)" or "Queue is empty", the same in both languages.
QString queueLinkText(int count);

}  // namespace sorvane::now_playing

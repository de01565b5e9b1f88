#pragma once

#include "core/models/track.h"

#include <QString>

namespace sorvane::playlist_page {

// The settings key prefix of a playlist title's own cover image.
inline constexpr const char* kCoverKeyPrefix = "playlist_custom_cover_";

// "1 hr 5 min", "3 min 20 sec", "59 sec" (Russian "ч", "мин", "сек") of the tracks' durations in
// milliseconds; tracks without a positive duration count nothing; empty under one second.
QString formatTotalDuration(const TrackList& tracks, bool english);
// "12 tracks" / "12 треков"; the Russian form does not decline.
QString trackCountText(qint64 count, bool english);
// The count (only when at least 1) and the total length (only when not empty), joined by " • ".
QString metaLine(qint64 count, const QString& totalDuration, bool english);

// The settings key of a title's custom cover. Letters, digits, "-" and "_" stay as they are; every
// other character is percent-encoded, so a title cannot form a path or a key of another kind and two
// titles never share a key.
QString coverKey(const QString& title);

// A path (not a web address) naming an existing file.
bool isLocalImageFile(const QString& address);

// Offline job ids: the SoundCloud page's, and a service page's when its caller names none.
QString soundCloudJobId(const QString& title);
QString serviceJobId(const QString& sourceName, const QString& title);

// True when at least one track can be published (is not a file on this computer).
bool hasStreamingTrack(const TrackList& tracks);

}  // namespace sorvane::playlist_page

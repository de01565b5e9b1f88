/*
 * Builds a playlist record from SoundCloud JSON, lenient with the embedded tracks but strict with
 * the playlist's own members and its user.
 */
#include "core/models/soundcloud_playlist.h"

#include "core/models/json_fields.h"

namespace sorvane {

std::optional<SoundCloudPlaylist> SoundCloudPlaylist::fromJson(const QJsonObject& json)
{
    JsonFields f(json);
    SoundCloudPlaylist playlist;
    playlist.id = f.integer({"id"});
    playlist.title = f.text({"title"});
    if (playlist.title.isEmpty())
        playlist.title = QStringLiteral("Untitled Playlist");
    playlist.description = f.optionalText({"description"}).value_or(QString());
    playlist.artworkUrl = f.optionalText({"artwork_url", "artworkUrl"}).value_or(QString());
    playlist.artworkUrl.replace(QLatin1String("-large"), QLatin1String("-t500x500"));
    for (const QJsonValue& item : f.array({"tracks"})) {
        if (!item.isObject())
            continue;
        const QJsonObject object = item.toObject();
        // Compact playlists embed only ids past the first few tracks; those are not playable records.
        if (!object.contains(QLatin1String("title")))
            continue;
        // An entry that has a title but cannot be read is dropped without failing the playlist.
        if (auto track = SoundCloudTrack::fromJson(object))
            playlist.tracks.append(*track);
    }
    // Read after the loop because its fallback is the number of tracks kept: if 5 of 20 entries
    // were kept and the JSON has no count, the result is 5.
    playlist.trackCount = f.integer({"track_count", "trackCount"}, playlist.tracks.size());
    if (const auto user = f.optionalObject({"user"})) {
        if (auto parsed = SoundCloudUser::fromJson(*user))
            playlist.user = *parsed;
        else
            return std::nullopt;
    } else {
        playlist.user.username = QStringLiteral("Unknown Artist");
    }
    if (!f.ok())
        return std::nullopt;
    // Keeps the whole input, including the entries the loop skipped.
    playlist.raw = json;
    return playlist;
}

}  // namespace sorvane

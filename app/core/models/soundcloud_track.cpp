/*
 * Converts between SoundCloud track JSON and the typed record; reading keeps the source object in
 * `raw` and writing lays the fields over it, so top-level members the record does not name survive
 * a round trip.
 */
#include "core/models/soundcloud_track.h"
#include "core/platform/media_time.h"

#include "core/models/json_fields.h"

namespace sorvane {

std::optional<SoundCloudTrack> SoundCloudTrack::fromJson(const QJsonObject& json)
{
    JsonFields f(json);
    SoundCloudTrack track;
    track.id = f.integer({"id"});
    track.title = f.text({"title"}, QString(""));
    track.description = f.optionalText({"description"}).value_or(QString());
    track.duration = boundedMediaMs(f.integer({"duration", "full_duration"}));
    track.artworkUrl = f.optionalText({"artwork_url", "artworkUrl"}).value_or(QString());
    track.waveformUrl = f.text({"waveform_url", "waveformUrl"});
    track.permalinkUrl = f.text({"permalink_url", "permalinkUrl"});
    track.likesCount = f.integer({"likes_count", "favoritings_count", "likesCount"});
    track.playbackCount = f.integer({"playback_count", "playbackCount"});
    track.genre = f.text({"genre"});
    track.createdAt = f.dateTime({"created_at", "createdAt"});
    track.userFavorite = f.boolean({"user_favorite", "userFavorite"});
    if (const auto meta = f.optionalObject({"publisher_metadata"})) {
        JsonFields m(*meta);
        track.isrc = m.optionalText({"isrc"}).value_or(QString());
        // The outer reader does not see errors met by the nested one, so they are passed on by
        // hand; otherwise a wrong type in the metadata would not reject the track.
        if (!m.ok())
            f.fail();
    }
    if (const auto user = f.optionalObject({"user"})) {
        const auto parsed = SoundCloudUser::fromJson(*user);
        if (!parsed)
            return std::nullopt;
        track.user = *parsed;
    } else {
        // Only the name is filled in; the id stays 0.
        track.user.username = QStringLiteral("Unknown Artist");
    }
    if (!f.ok())
        return std::nullopt;
    track.raw = json;
    return track;
}

QJsonObject SoundCloudTrack::toJson() const
{
    // `isrc` is not written below; it travels in the publisher_metadata inside `raw`.
    QJsonObject json = raw;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("description"), textOrNull(description));
    json.insert(QStringLiteral("duration"), duration);
    json.insert(QStringLiteral("artwork_url"), textOrNull(artworkUrl));
    json.insert(QStringLiteral("waveform_url"), waveformUrl);
    json.insert(QStringLiteral("permalink_url"), permalinkUrl);
    json.insert(QStringLiteral("likes_count"), likesCount);
    json.insert(QStringLiteral("playback_count"), playbackCount);
    json.insert(QStringLiteral("genre"), genre);
    // Without a valid date nothing is written, so whatever created_at `raw` holds stays as it was.
    if (createdAt.isValid())
        json.insert(QStringLiteral("created_at"), createdAt.toUTC().toString(Qt::ISODate));
    json.insert(QStringLiteral("user_favorite"), userFavorite);
    // Replaces the user object of `raw` as a whole: user members that SoundCloudUser does not hold
    // are not carried over.
    json.insert(QStringLiteral("user"), user.toJson());
    return json;
}

}  // namespace sorvane

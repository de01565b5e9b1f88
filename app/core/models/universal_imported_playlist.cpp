/*
 * Turns an imported playlist into JSON and back. Reading takes every field through one JsonFields
 * object and decides only at the end whether the result counts. Writing uses the camelCase keys,
 * and reading also accepts the snake_case spelling of the three compound names.
 */
#include "core/models/universal_imported_playlist.h"

#include "core/models/json_fields.h"

#include <QJsonArray>

namespace sorvane {

std::optional<UniversalImportedPlaylist> UniversalImportedPlaylist::fromJson(const QJsonObject& json)
{
    JsonFields f(json);
    UniversalImportedPlaylist playlist;
    playlist.id = f.text({"id"}, QString(""), true);
    playlist.title = f.text({"title"}, QString(""));
    playlist.description = f.text({"description"}, QString(""));
    playlist.author = f.optionalText({"author"}).value_or(QString());
    playlist.artworkUrl = f.optionalText({"artworkUrl", "artwork_url"}).value_or(QString());
    playlist.source = TrackSourceExtension::fromNameOr(f.text({"source"}), TrackSource::youtube);
    playlist.sourceUrl = f.text({"sourceUrl", "source_url"}, QString(""));
    playlist.importedAt = f.dateTime({"importedAt", "imported_at"});
    // A track that does not parse is left out without failing the playlist, so `tracks` can be
    // shorter than the stored array.
    for (const QJsonValue& item : f.array({"tracks"})) {
        if (auto track = Track::fromJson(item))
            playlist.tracks.append(*track);
    }
    // An empty id fails the whole playlist.
    if (!f.ok() || playlist.id.isEmpty())
        return std::nullopt;
    return playlist;
}

QJsonObject UniversalImportedPlaylist::toJson() const
{
    QJsonArray trackArray;
    for (const Track& track : tracks)
        trackArray.append(track.toJson());
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("author"), textOrNull(author)},
        {QStringLiteral("artworkUrl"), textOrNull(artworkUrl)},
        {QStringLiteral("source"), TrackSourceExtension::name(source)},
        {QStringLiteral("sourceUrl"), sourceUrl},
        {QStringLiteral("tracks"), trackArray},
    };
    // The key is left out when there is no valid date. UTC keeps the text independent of the
    // machine's time zone.
    if (importedAt.isValid())
        json.insert(QStringLiteral("importedAt"), importedAt.toUTC().toString(Qt::ISODateWithMs));
    return json;
}

}  // namespace sorvane

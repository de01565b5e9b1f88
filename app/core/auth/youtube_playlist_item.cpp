/*
 * Converts playlist records to and from the JSON objects they are stored as, one at a time or as
 * whole arrays. Reading and writing use the same key names, so a written record reads back equal,
 * and the list functions go through the single-record ones and share their rules.
 */
#include "youtube_playlist_item.h"

namespace sorvane {

QJsonObject YouTubePlaylistItem::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("description"), description);
    // An unset optional is written as JSON null, which fromJson reads back as unset because null
    // is not a string.
    json.insert(QStringLiteral("thumbnailUrl"), thumbnailUrl ? QJsonValue(*thumbnailUrl) : QJsonValue());
    json.insert(QStringLiteral("itemCount"), itemCount);
    json.insert(QStringLiteral("author"), author ? QJsonValue(*author) : QJsonValue());
    json.insert(QStringLiteral("isImported"), isImported);
    return json;
}

YouTubePlaylistItem YouTubePlaylistItem::fromJson(const QJsonObject& json) {
    const QJsonValue id = json.value(QLatin1String("id"));
    if (!id.isString()) throw std::invalid_argument("playlist entry without a text \"id\"");
    YouTubePlaylistItem item;
    item.id = id.toString();
    // From here on a missing or wrongly typed value is tolerated: the member keeps its default
    // from the struct. An itemCount of "12" in quotes therefore stays 0, while 12.9 is cut to 12.
    if (const QJsonValue v = json.value(QLatin1String("title")); v.isString()) item.title = v.toString();
    if (const QJsonValue v = json.value(QLatin1String("description")); v.isString()) item.description = v.toString();
    if (const QJsonValue v = json.value(QLatin1String("thumbnailUrl")); v.isString()) item.thumbnailUrl = v.toString();
    if (const QJsonValue v = json.value(QLatin1String("itemCount")); v.isDouble()) item.itemCount = int(v.toDouble());
    if (const QJsonValue v = json.value(QLatin1String("author")); v.isString()) item.author = v.toString();
    if (const QJsonValue v = json.value(QLatin1String("isImported")); v.isBool()) item.isImported = v.toBool();
    return item;
}

QList<YouTubePlaylistItem> YouTubePlaylistItem::listFromJson(const QJsonArray& array) {
    QList<YouTubePlaylistItem> items;
    for (const QJsonValue& value : array) {
        // Checked here because toObject() would turn a non-object into an empty object and hide
        // what was wrong.
        if (!value.isObject()) throw std::invalid_argument("playlist entry that is not an object");
        items.append(fromJson(value.toObject()));
    }
    return items;
}

QJsonArray YouTubePlaylistItem::listToJson(const QList<YouTubePlaylistItem>& items) {
    QJsonArray array;
    for (const YouTubePlaylistItem& item : items) array.append(item.toJson());
    return array;
}

}  // namespace sorvane

#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace sorvane {

// One YouTube playlist of the signed-in user (or one imported into the YouTube library).
struct YouTubePlaylistItem {
    QString id;
    QString title = QStringLiteral("Плейлист YouTube");
    QString description;
    std::optional<QString> thumbnailUrl;
    int itemCount = 0;
    std::optional<QString> author;
    bool isImported = false;

    bool operator==(const YouTubePlaylistItem&) const = default;

    // All seven keys, in the field order.
    QJsonObject toJson() const;
    // Throws std::invalid_argument when "id" is missing or not a text.
    static YouTubePlaylistItem fromJson(const QJsonObject& json);

    // A stored list: one unreadable entry makes the whole list unreadable (throws).
    static QList<YouTubePlaylistItem> listFromJson(const QJsonArray& array);
    static QJsonArray listToJson(const QList<YouTubePlaylistItem>& items);
};

}  // namespace sorvane

#pragma once

#include "core/models/soundcloud_user.h"
#include "core/models/track.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane {

// How the track views read a track's artist text: one or several names joined by separators
// (", ", " & ", " / ", " feat. ", " ft ", " x "), each name a link to its artist page.
class ArtistNames {
public:
    // Case-insensitive; each alternative but the comma needs whitespace on both sides, so "Maxx"
    // and "A/B" stay one name.
    static const QRegularExpression& separatorPattern();

    struct Piece {
        QString text;
        bool separator = false;
        // The name's position (0 for the first name); -1 for a separator. A piece that trims to
        // nothing is dropped but its position stays used up.
        int position = -1;
    };

    // The artist text, else the username of the track's user.
    static QString artistText(const Track& track);
    // The names and the separators between them, in order, as the artist line shows them.
    static QList<Piece> pieces(const QString& text);
    // The trimmed non-empty names (the track row's menu); the whole trimmed text when splitting
    // leaves nothing; empty for a blank text.
    static QStringList names(const Track& track);

    // Where a tap on a name leads: the artist page of that name, with the record and id when known.
    struct Target {
        QString name;
        std::optional<SoundCloudUser> artist;
        TrackSource source = TrackSource::soundCloud;
        qint64 artistId = 0;
    };
    // A name of the artist line at its position.
    static Target tapTarget(const Track& track, const QString& name, int position);
    // The track row's menu entries "artist" and "artist_<i>".
    static std::optional<Target> menuTarget(const Track& track, const QStringList& names, const QString& actionId);

    // The Yandex Music web page of an artist id, or the site's search for the name below id 1.
    static QString yandexArtistPage(qint64 id, const QString& name);
};

// The short count texts of the track and artist views.
class CountText {
public:
    // 999 → "999", 1000 → "1.0K", 1500000 → "1.5M" (a point in every language).
    static QString compact(qint64 count);
    // "1.5M followers" / "1.5M подписчиков"; a missing or non-positive count is "0 …".
    static QString followers(std::optional<qint64> count, bool english);
};

}  // namespace sorvane

#pragma once

#include "core/auth/youtube_playlist_item.h"
#include "core/models/local_import_summary.h"
#include "core/models/soundcloud_playlist.h"
#include "core/models/sorvane_playlist.h"
#include "core/models/track.h"
#include "core/models/track_source.h"
#include "core/models/universal_imported_playlist.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace sorvane::library {

// What the library's track lists filter and sort by, read once per track when a store changes, so a
// keystroke compares strings and nothing else.
struct TrackKeys {
    TrackSource source = TrackSource::soundCloud;
    QString title;   // lower-cased
    QString artist;  // lower-cased
    QString user;    // lower-cased name of Track::user()
};
TrackKeys keysOf(const Track& track);

// The trimmed, lower-cased search text; empty filters nothing.
QString normalizedQuery(const QString& text);

// Sort ids of the likes and downloads tabs: "newest", "oldest", "title", "artist".
// `storeNewestFirst`: the store lists the newest entry first (likes) or last (downloads).
// Answers the indexes into `keys` of the rows shown, in the order shown.
QList<int> shownOrder(const QList<TrackKeys>& keys, std::optional<TrackSource> filter, const QString& query,
                      const QString& sort, bool storeNewestFirst);

// The local files tab: no filter chips, no sort, the store's order.
QList<int> matchingRows(const QList<TrackKeys>& keys, const QString& query);

// The id a Yandex playlist is hidden under: "<uid>_<kind>", the uuid without a kind, else the kind.
QString yandexPlaylistId(const QJsonObject& playlist);
QString yandexOwnerUid(const QJsonObject& playlist);
// The cover at `size` ("400x400"); "https://" only in front of an address without a scheme.
QString yandexCoverUrl(const QJsonObject& playlist, const QString& size);
// "items".total, else "tracks".total, else 0; a text is read as a number.
int spotifyTrackTotal(const QJsonObject& playlist);
// A cover address from outside data as the card may load it: http(s) only, never a local file.
QString webCoverUrl(const QString& address);

// The offline job id of a playlist's "Download all"; the same for the card and the playlist page and
// independent of the interface language.
QString soundCloudJobId(qint64 id);
QString yandexJobId(const QJsonObject& playlist);
QString spotifyJobId(const QString& id);
QString youTubeJobId(const QString& id);
QString cloudJobId(const QString& id);

// The snack bar after an import of local files.
QString importSummaryText(const LocalImportSummary& summary, bool singleFilePicked);

// One card of the playlists tab and one row of the hidden-playlists dialog.
enum class PlaylistGroup { linkImport, cloud, youTube, spotify, yandex, soundCloud };
struct PlaylistEntry {
    PlaylistGroup group = PlaylistGroup::linkImport;
    int index = 0;  // in its group's list
    TrackSource source = TrackSource::soundCloud;
    QString id;      // as the hidden test reads it
    QString title;   // the card's title
    QString hideTitle;  // the title the hidden test and the search read
    QString subtitle;
    QString coverUrl;
    QString key;     // PlaylistVisibilityService::makeKey
    QString jobId;
    int trackCount = 0;
    bool tappable = true;
};

struct PlaylistSources {
    // The user's own offline and cloud playlists, offline ones first.
    QList<SorvanePlaylist> cloud;
    QList<UniversalImportedPlaylist> imports;
    QList<YouTubePlaylistItem> youTube;
    QList<QJsonObject> spotify;
    QList<QJsonObject> yandex;
    QList<SoundCloudPlaylist> soundCloud;
};
QList<PlaylistEntry> playlistEntries(const PlaylistSources& sources);
// A YouTube card's line without a count, and its page's subtitle: the author, else "Импортирован" or "YouTube".
QString youTubeLabel(const YouTubePlaylistItem& playlist);

// The hidden-playlists dialog's row of a playlist (its own title, subtitle and cover rules).
struct HiddenRow {
    QString key;
    QString title;
    QString subtitle;
    QString coverUrl;
};
QList<HiddenRow> hiddenRows(const PlaylistSources& sources, bool english);

// Sort ids of the playlists tab: "default", "title" (A-Z across all groups), "count" (most first).
void sortPlaylists(QList<PlaylistEntry>& entries, const QString& sort);

}  // namespace sorvane::library

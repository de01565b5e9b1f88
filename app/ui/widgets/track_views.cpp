/*
 * Carries out what QML views ask for about tracks: playing, queueing, liking, downloading, opening
 * an artist and filling the row menu. A track arrives as a QVariant, is turned into a Track first,
 * and an unreadable one ends the call without effect. The constructor turns change signals of the
 * likes, offline and local stores into revision counters, and merges language, layout setting and
 * player changes into playerChanged. The player may be absent, so actions that need it call
 * refreshPlayer before using it. Menu entries run through handleAction, which hands slow work to
 * the coroutines below, and these report back through snackBar.
 */
#include "track_views.h"

#include "core/web_clients/hitmo_api.h"
#include "core/appearance/player_ui_service.h"
#include "core/platform/qml_singleton.h"
#include "core/player/audio_player_service.h"
#include "core/search/artist_names.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/local_library_manager.h"
#include "core/storage/offline_manager.h"
#include "ui/shell/navigation_service.h"
#include "ui/shell/track_value.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QUrl>

namespace sorvane {

namespace {

QString quoted(const QString& title) { return QLatin1Char('"') + title + QLatin1Char('"'); }

QVariantMap menuItem(const QString& id, const QString& text, const QString& icon, const QString& color) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("text"), text}, {QStringLiteral("icon"), icon},
            {QStringLiteral("color"), color}};
}

}  // namespace

// QML gets its singleton here, the same object that C++ callers reach through instance().
TrackViews* TrackViews::create(QQmlEngine*, QJSEngine*) {
    return qmlSingleton(&instance());
}

TrackViews& TrackViews::instance() {
    // Created on first use and never deleted, so no destructor runs at exit, when the services it
    // listens to may already be gone.
    static auto* views = new TrackViews();
    return *views;
}

bool TrackViews::showExplicitBadge() const { return PlayerUiService::instance().showExplicitBadge(); }

TrackViews::TrackViews() {
    connect(&FavoritesManager::instance(), &FavoritesManager::changed, this, [this] {
        // The counter moves before the signal, so a binding that reacts to it reads the new
        // number. The two handlers below keep the same order.
        ++m_likesRevision;
        Q_EMIT likesChanged();
    });
    connect(&OfflineManager::instance(), &OfflineManager::changed, this, [this] {
        ++m_offlineRevision;
        Q_EMIT offlineChanged();
    });
    connect(&LocalLibraryManager::instance(), &LocalLibraryManager::changed, this, [this] {
        ++m_localRevision;
        Q_EMIT localChanged();
    });
    // Language and layout changes share playerChanged, so it can fire while the track id and the
    // playing flag are unchanged. showExplicitBadge relies on this for its updates.
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &TrackViews::playerChanged);
    connect(&PlayerUiService::instance(), &PlayerUiService::changed, this, &TrackViews::playerChanged);
    refreshPlayer();
}

void TrackViews::refreshPlayer() { attachPlayer(AudioPlayerService::instance()); }

// Follows another player, or none. Repeating the call with the player already followed returns at
// once, which makes refreshPlayer cheap enough to run before every action. A null player is let
// through on purpose: m_player is a QPointer that clears itself when the player is destroyed, and
// the id and playing flag kept from it must still be reset.
void TrackViews::attachPlayer(AudioPlayerService* player) {
    if (player == m_player && player) return;
    // Without this, signals of the previous player would keep calling readPlayer. On the first
    // call both handles are empty and disconnecting them does nothing.
    disconnect(m_trackConnection);
    disconnect(m_playingConnection);
    m_player = player;
    if (player) {
        m_trackConnection = connect(player, &AudioPlayerService::currentTrackChanged, this, &TrackViews::readPlayer);
        m_playingConnection = connect(player, &AudioPlayerService::isPlayingChanged, this, &TrackViews::readPlayer);
    }
    // The new player may already hold a track, so its state is read now and not only at its next
    // signal.
    readPlayer();
}

// Copies the player's state and emits only when the id or the flag differs. No player and no
// current track both read as an empty id.
void TrackViews::readPlayer() {
    const QString id = m_player && m_player->currentTrack() ? m_player->currentTrack()->id : QString();
    const bool playing = m_player && m_player->isPlaying();
    if (id == m_currentId && playing == m_playing) return;
    m_currentId = id;
    m_playing = playing;
    Q_EMIT playerChanged();
}

bool TrackViews::english() const { return ShellLanguage::instance().isEn(); }

std::optional<Track> TrackViews::toTrack(const QVariant& value) { return trackFromValue(value); }

// Keeps the order and leaves out values that are not tracks: three values with one unreadable give
// two tracks.
TrackList TrackViews::toTracks(const QVariantList& values) {
    TrackList out;
    out.reserve(values.size());
    for (const QVariant& v : values)
        if (auto t = toTrack(v)) out.append(*t);
    return out;
}

QVariantList TrackViews::artistPieces(const QVariant& value) const {
    QVariantList out;
    const auto track = toTrack(value);
    if (!track) return out;
    for (const auto& p : ArtistNames::pieces(ArtistNames::artistText(*track)))
        out.append(QVariantMap{{QStringLiteral("text"), p.text},
                               {QStringLiteral("separator"), p.separator},
                               {QStringLiteral("position"), p.position}});
    return out;
}

QStringList TrackViews::artistNames(const QVariant& value) const {
    const auto track = toTrack(value);
    return track ? ArtistNames::names(*track) : QStringList{};
}

// QML numbers are doubles; the cast drops the fraction, so 1234.9 is formatted as 1234.
QString TrackViews::compactCount(double count) const { return CountText::compact(static_cast<qint64>(count)); }

// Only hitmo artwork gets request headers, worked out from its URL; for any other source the map
// is empty.
QVariantMap TrackViews::artworkHeaders(const QVariant& value) const {
    QVariantMap headers;
    const auto track = toTrack(value);
    if (!track || track->source != TrackSource::hitmo) return headers;
    const auto map = HitmoApi::requestHeaders(QUrl(track->artworkUrl));
    for (auto it = map.cbegin(); it != map.cend(); ++it) headers.insert(it.key(), it.value());
    return headers;
}

QString TrackViews::localArtworkUrl(const QVariant& value) const {
    const auto track = toTrack(value);
    if (!track) return {};
    const QString path = track->extra.value(QStringLiteral("localArtworkPath")).toString();
    return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
}

bool TrackViews::isSoundCloudVerified(const QVariant& value) const {
    const auto track = toTrack(value);
    return track && track->source == TrackSource::soundCloud && track->user().verified;
}

// These lookups have no notify signal of their own. A binding must also read likesRevision or
// offlineRevision to be evaluated again after a change.
bool TrackViews::isLiked(const QString& id) const { return FavoritesManager::instance().isLiked(id); }
bool TrackViews::isDownloaded(const QString& id) const { return OfflineManager::instance().isDownloaded(id); }
bool TrackViews::isDownloading(const QString& id) const { return OfflineManager::instance().isDownloading(id); }
double TrackViews::downloadProgress(const QString& id) const { return OfflineManager::instance().getDownloadProgress(id); }

bool TrackViews::isLocalListed(const QVariant& value) const {
    const auto track = toTrack(value);
    if (!track) return false;
    return track->source == TrackSource::local || LocalLibraryManager::instance().isImported(track->sourceId);
}

// Tracks are matched by id. For the current one the queue and index are ignored and playback is
// only toggled; any other track starts with them.
void TrackViews::tapRow(const QVariant& value, const QVariantList& queue, int index) {
    const auto track = toTrack(value);
    if (!track) return;
    refreshPlayer();
    if (m_player && m_player->currentTrack() && m_player->currentTrack()->id == track->id) {
        m_player->playOrPause();
        return;
    }
    play(value, queue, index);
}

void TrackViews::play(const QVariant& value, const QVariantList& queue, int index) {
    const auto track = toTrack(value);
    refreshPlayer();
    if (!track || !m_player) return;
    PlayOptions options;
    options.queue = toTracks(queue);
    options.index = index;
    m_player->playTrack(*track, options);
}

QString TrackViews::addedToQueueText(const QString& title, bool english) {
    return english ? QStringLiteral("Added ") + quoted(title) + QStringLiteral(" to queue")
                   : QStringLiteral("«") + title + QStringLiteral("» добавлен в очередь");
}

void TrackViews::addToQueue(const QVariant& value) {
    const auto track = toTrack(value);
    refreshPlayer();
    if (!track || !m_player) return;
    m_player->addToQueue(*track);
    Q_EMIT snackBar(addedToQueueText(track->title, english()), 1000, true);
}

void TrackViews::toggleLike(const QVariant& value) {
    const auto track = toTrack(value);
    if (!track) return;
    // The clients do not offer the like mirrors yet: the like stays local.
    FavoritesManager::instance().toggleLike(*track);
}

void TrackViews::addToPlaylist(const QVariant& value) { NavigationService::instance().showAddToPlaylistFor(value); }

void TrackViews::openArtistAt(const QVariant& value, const QString& name, int position) {
    const auto track = toTrack(value);
    if (!track) return;
    const auto target = ArtistNames::tapTarget(*track, name, position);
    // The artist object is optional; without it an invalid QVariant is passed, and the name,
    // source and artist id still go along.
    NavigationService::instance().openArtist(
        target.name, target.artist ? QVariant::fromValue(*target.artist) : QVariant(), target.source, target.artistId);
}

// The ids given here are the ones handleAction compares against, so both must change together.
QVariantList TrackViews::menuItems(bool isDownloaded, bool isLocalListed, const QStringList& names) const {
    const bool en = english();
    // Eight-digit Qt colours put alpha first: b3 is 179 of 255, white at about 70 percent.
    const QString dim = QStringLiteral("#b3ffffff");
    const QString red = QStringLiteral("#ffff6b6b");
    QVariantList items;
    items << menuItem("play_next", en ? "Play next" : "Слушать следующим", "play_circle", dim);
    items << menuItem("add_queue", en ? "Add to queue" : "В очередь", "list_indent", dim);
    items << menuItem("add_to_sorvane_playlist", en ? "Add to Sorvane playlist" : "В плейлист Sorvane", "playlist_add",
                      QStringLiteral("#ff818cf8"));
    // No name or one name gives the single id "artist". Two names give "artist_0" and "artist_1",
    // numbered by position, so handleAction needs the same list in the same order.
    if (names.size() < 2) {
        items << menuItem("artist", en ? "About artist" : "Об артисте", "person", dim);
    } else {
        for (int i = 0; i < names.size(); ++i)
            items << menuItem(QStringLiteral("artist_") + QString::number(i),
                              (en ? QStringLiteral("Artist: ") : QStringLiteral("Об артисте: ")) + names[i], "person", dim);
    }
    // The user's own file has no stream to download.
    if (isLocalListed) {
    } else if (isDownloaded) {
        // Both download entries share one id; the isDownloaded flag passed to handleAction tells
        // removal from download.
        items << menuItem("download", en ? "Remove download" : "Удалить загрузку", "trash", red);
    } else {
        items << menuItem("download", en ? "Download offline" : "Скачать оффлайн", "download_arrow", dim);
    }
    if (isLocalListed) items << menuItem("remove_local", en ? "Remove from list" : "Удалить из списка", "trash", red);
    return items;
}

namespace {

// Parameters are taken by value because the coroutine outlives the caller's track once it
// suspends; references would dangle.
QCoro::Task<> deleteDownload(Track track, QPointer<QObject> row, QPointer<TrackViews> views, bool en) {
    co_await OfflineManager::instance().deleteTrack(track.id);
    // Either object may be destroyed during the wait, which clears its pointer. The deletion
    // stands then, only the message is dropped.
    if (!row || !views) co_return;
    Q_EMIT views->snackBar(quoted(track.title) + (en ? QStringLiteral(" removed from downloads") : QStringLiteral(" удален из загрузок")),
                           2000, false);
}

QCoro::Task<> download(Track track, QPointer<QObject> row, QPointer<TrackViews> views, bool en) {
    const QString t = quoted(track.title);
    // A QCoro task runs at once up to its first suspension, so this message appears before the
    // download begins.
    Q_EMIT views->snackBar(en ? QStringLiteral("Downloading ") + t + QStringLiteral("...")
                              : QStringLiteral("Загрузка ") + t + QStringLiteral(" началась..."),
                           2000, false);
    const bool ok = co_await OfflineManager::instance().downloadTrack(track);
    if (!row || !views) co_return;
    if (ok) Q_EMIT views->snackBar(en ? QStringLiteral("Track ") + t + QStringLiteral(" downloaded!")
                                      : QStringLiteral("Трек ") + t + QStringLiteral(" успешно скачан!"), 2000, false);
    else Q_EMIT views->snackBar(en ? QStringLiteral("Failed to download ") + t : QStringLiteral("Не удалось скачать ") + t,
                                2000, false);
}

QCoro::Task<> removeLocal(Track track, QPointer<QObject> row, QPointer<TrackViews> views, bool en) {
    // The local library is addressed by sourceId, as in isLocalListed, while the offline store
    // goes by the track's id.
    co_await LocalLibraryManager::instance().removeTrack(track.sourceId);
    if (!row || !views) co_return;
    Q_EMIT views->snackBar(quoted(track.title) + (en ? QStringLiteral(" removed from local files") : QStringLiteral(" удален из локального списка")),
                           2000, false);
}

}  // namespace

void TrackViews::handleAction(const QVariant& value, const QString& id, const QStringList& names, bool isDownloaded,
                              QObject* row) {
    const auto track = toTrack(value);
    if (!track) return;
    // Read once, so the closing message of a long download keeps the language of the opening one.
    const bool en = english();
    QPointer<QObject> alive(row);
    QPointer<TrackViews> self(this);
    refreshPlayer();
    // The prefix covers the numbered entries; when menuTarget finds no artist for the id, nothing
    // opens.
    if (id == QLatin1String("artist") || id.startsWith(QLatin1String("artist_"))) {
        if (const auto target = ArtistNames::menuTarget(*track, names, id))
            NavigationService::instance().openArtist(target->name,
                                                     target->artist ? QVariant::fromValue(*target->artist) : QVariant(),
                                                     target->source, target->artistId);
    } else if (id == QLatin1String("play_next")) {
        if (m_player) m_player->playNextTrack(*track);
        Q_EMIT snackBar(quoted(track->title) + (en ? QStringLiteral(" will play next") : QStringLiteral(" будет играть следующим")),
                        2000, false);
    } else if (id == QLatin1String("add_queue")) {
        if (m_player) m_player->addToQueue(*track);
        Q_EMIT snackBar(en ? QStringLiteral("Added ") + quoted(track->title) + QStringLiteral(" to queue")
                           : quoted(track->title) + QStringLiteral(" добавлен в очередь"),
                        2000, false);
    } else if (id == QLatin1String("add_to_sorvane_playlist")) {
        NavigationService::instance().showAddToPlaylist(*track);
    } else if (id == QLatin1String("download")) {
        // The returned task is dropped on purpose: a QCoro coroutine carries on without it and
        // frees itself when done.
        if (isDownloaded) deleteDownload(*track, alive, self, en);
        else download(*track, alive, self, en);
    } else if (id == QLatin1String("remove_local")) {
        removeLocal(*track, alive, self, en);
    }
}

}  // namespace sorvane

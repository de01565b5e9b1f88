/*
 * Feeds the library screen: keeps the lists behind its tabs, reloads them from the signed-in
 * services and carries out the actions of its cards and menus. Stores and services announce
 * changes by signal; the matching read or rebuild method refreshes a cached list and emits
 * changed, after which the getters build fresh maps for the view. Playlists pass through
 * m_allPlaylists, which holds all of them, to m_cards, which holds the shown ones; card numbers
 * coming from the view are positions in m_cards. Network work runs in coroutines that can outlive
 * the controller, so they hold a QPointer to it and test it after waiting.
 */
#include "library_screen_controller.h"

#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/localization/app_strings.h"
#include "core/platform/http_client.h"
#include "core/file_picker/file_picker.h"
#include "core/library_services/playlist_visibility_service.h"
#include "core/library_services/universal_playlist_import_service.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/local_library_manager.h"
#include "core/storage/offline_manager.h"
#include "navigation_service.h"
#include "shell_language.h"

#include <QDebug>
#include <QPointer>

#include <vector>

namespace sorvane {
namespace {

// A static inside a function is made on first use, so a factory can be set at any time without
// depending on the order in which global objects are built.
LibraryScreenController::SourcesFactory& sourcesFactory() {
    static LibraryScreenController::SourcesFactory factory;
    return factory;
}

// The view sends -1 for "All", which becomes "no filter" here, as does any number above vk. An
// enumerator placed after vk would be turned away until this bound is moved.
std::optional<TrackSource> sourceFrom(int value) {
    if (value < 0 || value > int(TrackSource::vk)) return std::nullopt;
    return static_cast<TrackSource>(value);
}

// One filter chip as the view reads it. `source` is the number that comes back through the filter
// setters, -1 for "All".
QVariantMap chip(int source, const QString& label, bool selected) {
    return {{QStringLiteral("source"), source}, {QStringLiteral("label"), label}, {QStringLiteral("selected"), selected}};
}

QString counted(const QString& name, int n) { return name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'); }

constexpr int kSnackMs = 3000;

}  // namespace

// The factory is asked only in the constructor, so it must be set before a controller is made; one
// that exists keeps the sources it has.
void LibraryScreenController::setSourcesFactory(SourcesFactory factory) { sourcesFactory() = std::move(factory); }

LibraryScreenController::LibraryScreenController(QObject* parent) : QObject(parent) {
    // Without a factory, or when it answers null, the real services are used, so m_sources is
    // never null from here on.
    m_sources = sourcesFactory() ? sourcesFactory()() : nullptr;
    if (!m_sources) m_sources = new ServiceTreeLibrarySources;
    // As a child object the sources are deleted together with the controller. Work that may run
    // later must therefore guard its pointer to them.
    m_sources->setParent(this);
    // The starting state that onSignInNotified compares with. Without it the first notification
    // would look like a change and start a second load.
    m_seen = m_sources->signIns();
    connect(m_sources, &LibrarySources::signInNotified, this, &LibraryScreenController::onSignInNotified);

    connect(&FavoritesManager::instance(), &FavoritesManager::changed, this, &LibraryScreenController::readLikes);
    connect(&OfflineManager::instance(), &OfflineManager::changed, this, &LibraryScreenController::readDownloads);
    connect(&LocalLibraryManager::instance(), &LocalLibraryManager::changed, this, &LibraryScreenController::readLocal);
    // Favourite artists are not cached here: artists() and tabs() ask the manager each time, so
    // passing the signal on is enough.
    connect(&FavoriteArtistsManager::instance(), &FavoriteArtistsManager::changed, this, &LibraryScreenController::changed);
    connect(&PlaylistVisibilityService::instance(), &PlaylistVisibilityService::changed, this,
            &LibraryScreenController::rebuildPlaylists);
    connect(&UniversalPlaylistImportService::instance(), &UniversalPlaylistImportService::changed, this,
            &LibraryScreenController::rebuildPlaylists);
    // Card subtitles and chips carry texts; rebuilding also emits changed, which makes the view
    // ask for the labels again in the new language.
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &LibraryScreenController::rebuildPlaylists);
    connect(&SorvanePlaylistService::instance(), &SorvanePlaylistService::changed, this,
            &LibraryScreenController::rebuildPlaylists);
    // The signals above report only later changes, so what the stores already hold is read once by
    // hand. The local lists are ready before the network load starts.
    readLikes();
    readDownloads();
    readLocal();
    rebuildPlaylists();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without its handle.
    loadLibrary();
}

LibraryScreenController::~LibraryScreenController() = default;

bool LibraryScreenController::english() const { return ShellLanguage::instance().isEn(); }

// ---- the tabs' lists

void LibraryScreenController::readLikes() {
    // Takes over the whole list on each change of the favourites, unlike readDownloads, which
    // compares first.
    m_likes.setTracks(FavoritesManager::instance().favorites());
    Q_EMIT changed();
}

void LibraryScreenController::readDownloads() {
    // The offline store notifies at every progress step; the list changes only with the manifest.
    const TrackList tracks = OfflineManager::instance().downloadedTracks();
    // Compares length first, then ids position by position, and stops at the first difference. A
    // reordered list counts as changed; new details on a track with the same id do not.
    bool same = tracks.size() == m_downloads.totalCount();
    for (qsizetype i = 0; same && i < tracks.size(); ++i) same = tracks[i].id == m_downloads.allTracks()[i].id;
    if (!same) m_downloads.setTracks(tracks);
    // Sent even when the list is the same, because downloadsSummary reads the byte total from the
    // store and that grows during a download.
    Q_EMIT changed();
}

void LibraryScreenController::readLocal() {
    m_local.setTracks(LocalLibraryManager::instance().tracks());
    Q_EMIT changed();
}

// Hands a tab's filter, search text and sort to its list. Tab numbers follow tabs(): 0 favourites,
// 1 playlists, 2 downloads, 3 local files, 4 artists. Tabs 1 and 4 return early, as they have no
// list of this kind.
void LibraryScreenController::applyView(int tab) {
    if (tab == 0) m_likes.setView(m_likesFilter, m_searchText, m_likesSort);
    else if (tab == 2) m_downloads.setView(m_downloadsFilter, m_searchText, m_downloadsSort);
    else if (tab == 3) m_local.setView(std::nullopt, m_searchText, {});
    else return;
    // Tabs 0, 2 and 3 use slots 0, 1 and 2 of the stale flags. setSelectedTab repeats this
    // mapping, so the two must change together.
    m_staleViews[tab == 0 ? 0 : tab == 2 ? 1 : 2] = false;
}

void LibraryScreenController::setSelectedTab(int tab) {
    if (tab == m_selectedTab) return;
    m_selectedTab = tab;
    const int slot = tab == 0 ? 0 : tab == 2 ? 1 : tab == 3 ? 2 : -1;
    // Catches up on a search typed while this tab was out of sight. It comes before the signal, so
    // the view finds the filtered rows when it reacts.
    if (slot >= 0 && m_staleViews[slot]) applyView(tab);
    Q_EMIT selectedTabChanged();
}

void LibraryScreenController::setSearchText(const QString& text) {
    if (text == m_searchText) return;
    m_searchText = text;
    // Only the shown tab filters now; the others when they are shown.
    for (bool& stale : m_staleViews) stale = true;
    // Typing on tab 0 marks all three slots stale, then this clears slot 0 again; tabs 2 and 3
    // filter when they are opened. On tabs 1 and 4 all three stay stale.
    applyView(m_selectedTab);
    // The playlists have no stale flag, so they are filtered at once whichever tab is shown.
    rebuildPlaylists();
    Q_EMIT searchTextChanged();
}

void LibraryScreenController::setLikesFilter(int source) {
    m_likesFilter = sourceFrom(source);
    // Applied at once, even if tab 0 is not shown. The current search text goes along, so this
    // also clears the tab's stale flag.
    applyView(0);
    Q_EMIT changed();
}
void LibraryScreenController::setDownloadsFilter(int source) {
    m_downloadsFilter = sourceFrom(source);
    applyView(2);
    Q_EMIT changed();
}
void LibraryScreenController::setPlaylistFilter(int source) {
    m_playlistFilter = sourceFrom(source);
    // No signal of its own is needed: rebuildPlaylists ends by emitting changed.
    rebuildPlaylists();
}
void LibraryScreenController::setLikesSort(const QString& id) {
    m_likesSort = id;
    applyView(0);
    Q_EMIT changed();
}
void LibraryScreenController::setDownloadsSort(const QString& id) {
    m_downloadsSort = id;
    applyView(2);
    Q_EMIT changed();
}
void LibraryScreenController::setPlaylistSort(const QString& id) {
    m_playlistSort = id;
    rebuildPlaylists();
}

// The ids are what library::shownOrder compares, so they are never translated; only the labels
// follow the language.
QVariantList LibraryScreenController::trackSortOptions() const {
    const bool en = english();
    auto option = [](const char* id, const QString& label) {
        return QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("label"), label}};
    };
    return {option("newest", en ? QStringLiteral("Newest first") : QStringLiteral("Сначала новые")),
            option("oldest", en ? QStringLiteral("Oldest first") : QStringLiteral("Сначала старые")),
            option("title", en ? QStringLiteral("By title (A-Z)") : QStringLiteral("По названию (А-Я)")),
            option("artist", en ? QStringLiteral("By artist (A-Z)") : QStringLiteral("По исполнителю (А-Я)"))};
}

// The ids belong to library::sortPlaylists, which leaves the order alone for "default".
QVariantList LibraryScreenController::playlistSortOptions() const {
    const bool en = english();
    auto option = [](const char* id, const QString& label) {
        return QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("label"), label}};
    };
    return {option("default", en ? QStringLiteral("Default") : QStringLiteral("По умолчанию")),
            option("title", en ? QStringLiteral("By Title (A-Z)") : QStringLiteral("По названию (А-Я)")),
            option("count", en ? QStringLiteral("By Track Count") : QStringLiteral("По числу треков"))};
}

QVariantList LibraryScreenController::tabs() const {
    const bool en = english();
    int visible = 0;
    const PlaylistVisibilityService& vis = PlaylistVisibilityService::instance();
    // Counted from m_allPlaylists, not m_cards, so the number on the tab does not move while the
    // user searches or filters.
    for (const auto& e : m_allPlaylists)
        if (!vis.isPlaylistHidden(e.source, e.id, e.hideTitle)) ++visible;
    auto tab = [](const QString& label, int count) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("count"), QString::number(count)}};
    };
    // The order of this list defines the tab numbers used by setSelectedTab and applyView; a new
    // tab in the middle would shift them.
    return {tab(en ? QStringLiteral("Favorites") : QStringLiteral("Лайки"), m_likes.totalCount()),
            tab(en ? QStringLiteral("Playlists") : QStringLiteral("Плейлисты"), visible),
            tab(en ? QStringLiteral("Downloaded") : QStringLiteral("Скачанные"), m_downloads.totalCount()),
            tab(en ? QStringLiteral("Local Files") : QStringLiteral("Мои файлы"), m_local.totalCount()),
            tab(en ? QStringLiteral("Artists") : QStringLiteral("Исполнители"), FavoriteArtistsManager::instance().count())};
}

QVariantList LibraryScreenController::likesChips() const {
    const bool en = english();
    // No filter set means "All" is the selected chip.
    QVariantList out{chip(-1, counted(en ? QStringLiteral("All") : QStringLiteral("Все"), m_likes.totalCount()), !m_likesFilter)};
    struct Entry { TrackSource source; QString name; bool signedIn; };
    const QList<Entry> entries{{TrackSource::yandex, en ? QStringLiteral("Yandex") : QStringLiteral("Яндекс"), m_seen.yandex},
                               {TrackSource::spotify, QStringLiteral("Spotify"), m_seen.spotify},
                               {TrackSource::soundCloud, QStringLiteral("SoundCloud"), m_seen.soundCloud},
                               {TrackSource::youtube, QStringLiteral("YouTube"), m_seen.youTube},
                               {TrackSource::local, QStringLiteral("Локальные"), false}};
    for (const Entry& e : entries) {
        const int n = m_likes.countOf(e.source);
        // A signed-in service keeps its chip at a count of zero, so "Spotify (0)" can appear;
        // others need at least one track. Local tracks have no sign-in and go by the count alone.
        // Comparing an empty filter with a source is false, so no source chip is selected under
        // "All".
        if (n > 0 || e.signedIn) out.append(chip(int(e.source), counted(e.name, n), m_likesFilter == e.source));
    }
    return out;
}

QVariantList LibraryScreenController::downloadsChips() const {
    const bool en = english();
    QVariantList out{chip(-1, counted(en ? QStringLiteral("All") : QStringLiteral("Все"), m_downloads.totalCount()),
                          !m_downloadsFilter)};
    const QList<std::pair<TrackSource, QString>> entries{{TrackSource::yandex, en ? QStringLiteral("Yandex") : QStringLiteral("Яндекс")},
                                                         {TrackSource::soundCloud, QStringLiteral("SoundCloud")},
                                                         {TrackSource::youtube, QStringLiteral("YouTube")},
                                                         {TrackSource::spotify, QStringLiteral("Spotify")},
                                                         {TrackSource::hitmo, QStringLiteral("Hitmo")}};
    for (const auto& [source, name] : entries) {
        const int n = m_downloads.countOf(source);
        // Sign-ins play no part here: a downloaded track stays after signing out, so only the
        // count decides. Tracks from a source that is not in the list above are counted under
        // "All" only.
        if (n > 0) out.append(chip(int(source), counted(name, n), m_downloadsFilter == source));
    }
    return out;
}

QString LibraryScreenController::downloadsSummary() const {
    const bool en = english();
    // 1048576 bytes to the megabyte, one decimal: 5767168 bytes are shown as 5.5.
    const QString mb = QString::number(double(OfflineManager::instance().totalBytes()) / 1048576.0, 'f', 1);
    return QString::number(m_downloads.totalCount()) + (en ? QStringLiteral(" tracks • ") : QStringLiteral(" треков • ")) + mb
           + (en ? QStringLiteral(" MB") : QStringLiteral(" МБ"));
}

// ---- playlists

library::PlaylistSources LibraryScreenController::playlistSources() const {
    // Cloud, imported and YouTube playlists are asked from their services anew on each call; the
    // other three lists are copies kept from the last load. An index into the first kind can
    // therefore go out of date without notice, and code that follows one checks it against the
    // current size.
    library::PlaylistSources s;
    s.cloud = SorvanePlaylistService::instance().myPlaylists();
    s.imports = UniversalPlaylistImportService::instance().playlists();
    s.youTube = m_sources->youTubePlaylists();
    s.spotify = m_spotifyPlaylists;
    s.yandex = m_yandexPlaylists;
    s.soundCloud = m_soundCloudPlaylists;
    return s;
}

// Must run after any change to the three kept playlist lists, because the cards point into them by
// index. Hidden playlists go first, then search, then the source filter; what is left is sorted.
// Since m_cards is filled anew, a card number is good only until the next changed signal.
void LibraryScreenController::rebuildPlaylists() {
    m_allPlaylists = library::playlistEntries(playlistSources());
    const PlaylistVisibilityService& vis = PlaylistVisibilityService::instance();
    const QString query = library::normalizedQuery(m_searchText);
    m_cards.clear();
    for (const library::PlaylistEntry& e : std::as_const(m_allPlaylists)) {
        if (vis.isPlaylistHidden(e.source, e.id, e.hideTitle)) continue;
        // The search reads hideTitle, so a nameless playlist is not found by the default title on
        // its card.
        if (!query.isEmpty() && !e.hideTitle.toLower().contains(query)) continue;
        if (m_playlistFilter && *m_playlistFilter != e.source) continue;
        m_cards.append(e);
    }
    library::sortPlaylists(m_cards, m_playlistSort);
    Q_EMIT changed();
}

// The two kinds of count differ: "All" follows the search text, while the number on a service chip
// takes in all its playlists that are not hidden. Neither depends on the chosen filter, so picking
// a chip does not change the numbers.
QVariantList LibraryScreenController::playlistChips() const {
    const bool en = english();
    const PlaylistVisibilityService& vis = PlaylistVisibilityService::instance();
    const QString query = library::normalizedQuery(m_searchText);
    int searched = 0;
    QHash<int, int> visible;
    for (const library::PlaylistEntry& e : m_allPlaylists) {
        if (vis.isPlaylistHidden(e.source, e.id, e.hideTitle)) continue;
        // A playlist imported by link carries the source of its service but does not belong to the
        // user's account there, so it counts under "All" and not on the service's chip.
        if (e.group != library::PlaylistGroup::linkImport) ++visible[int(e.source)];
        if (query.isEmpty() || e.hideTitle.toLower().contains(query)) ++searched;
    }
    QVariantList out{chip(-1, counted(en ? QStringLiteral("All") : QStringLiteral("Все"), searched), !m_playlistFilter)};
    struct Entry { TrackSource source; QString name; bool signedIn; };
    const QList<Entry> entries{{TrackSource::yandex, en ? QStringLiteral("Yandex") : QStringLiteral("Яндекс"), m_seen.yandex},
                               {TrackSource::spotify, QStringLiteral("Spotify"), m_seen.spotify},
                               {TrackSource::youtube, QStringLiteral("YouTube"), m_seen.youTube},
                               {TrackSource::soundCloud, QStringLiteral("SoundCloud"), m_seen.soundCloud}};
    for (const Entry& e : entries) {
        // A service without playlists is missing from the hash, and value() then gives 0.
        const int n = visible.value(int(e.source));
        if (n > 0 || e.signedIn) out.append(chip(int(e.source), counted(e.name, n), m_playlistFilter == e.source));
    }
    return out;
}

// The position in this list is the card number that openPlaylist, editPlaylist, downloadPlaylist
// and hidePlaylist take, so nothing may be left out or moved here.
QVariantList LibraryScreenController::playlistCards() const {
    QVariantList out;
    for (const library::PlaylistEntry& e : m_cards)
        out.append(QVariantMap{{QStringLiteral("title"), e.title},
                               {QStringLiteral("subtitle"), e.subtitle},
                               {QStringLiteral("coverUrl"), e.coverUrl},
                               {QStringLiteral("source"), int(e.source)},
                               {QStringLiteral("tappable"), e.tappable},
                               {QStringLiteral("editable"), e.group == library::PlaylistGroup::cloud},
                               {QStringLiteral("key"), e.key}});
    return out;
}

int LibraryScreenController::hiddenCount() const { return PlaylistVisibilityService::instance().hiddenCount(); }

QVariantList LibraryScreenController::hiddenRows() const {
    QVariantList out;
    const PlaylistVisibilityService& vis = PlaylistVisibilityService::instance();
    // Built fresh on each read and holding shown playlists as well, so that the dialog can switch
    // each of them both ways.
    for (const library::HiddenRow& r : library::hiddenRows(playlistSources(), english()))
        out.append(QVariantMap{{QStringLiteral("key"), r.key},
                               {QStringLiteral("title"), r.title},
                               {QStringLiteral("subtitle"), r.subtitle},
                               {QStringLiteral("coverUrl"), r.coverUrl},
                               {QStringLiteral("hidden"), vis.isHidden(r.key)}});
    return out;
}

// Turns a card into a request for the playlist page. The request carries a function that loads the
// tracks instead of the tracks themselves, so opening does not wait for the network.
void LibraryScreenController::openPlaylist(int card) {
    // The view may still hold a number from before the last rebuild.
    if (card < 0 || card >= m_cards.size()) return;
    const library::PlaylistEntry e = m_cards[card];
    if (!e.tappable) return;
    const bool en = english();
    NavigationService& nav = NavigationService::instance();
    ServicePlaylistRequest request;
    request.title = e.title;
    request.coverUrl = e.coverUrl;
    request.source = e.source;
    request.trackCount = e.trackCount;
    request.downloadJobId = e.jobId;
    // The loader is kept in the request and may run after the controller and its sources are gone;
    // the QPointer then reads as null and the loader gives an empty list.
    QPointer<LibrarySources> sources = m_sources;
    switch (e.group) {
    case library::PlaylistGroup::soundCloud:
        // No check against the list's size is needed here, nor for Yandex and Spotify: wherever
        // those lists are changed, rebuildPlaylists follows before control returns. SoundCloud
        // playlists have their own page, so the request filled in above goes unused.
        nav.openSoundCloudPlaylist(m_soundCloudPlaylists[e.index]);
        return;
    case library::PlaylistGroup::yandex: {
        const QJsonObject p = m_yandexPlaylists[e.index];
        const QString owner = p.value(QStringLiteral("owner")).toObject().value(QStringLiteral("name")).toString();
        request.sourceName = en ? QStringLiteral("Yandex Music") : QStringLiteral("Яндекс Музыка");
        request.subtitle = owner.isEmpty() ? request.sourceName : owner;
        // Goes through QVariant so that a kind sent as text works as well: both 3 and "3" give
        // "3".
        const QString kind = QString::number(p.value(QStringLiteral("kind")).toVariant().toLongLong());
        const QString uid = library::yandexOwnerUid(p);
        // The values a lambda captures live in the function object, not in the coroutine's own
        // frame. They are read here before the first wait; code added after the co_await should
        // not rely on them.
        request.loadTracks = [sources, kind, uid]() -> QCoro::Task<TrackList> {
            if (!sources) co_return {};
            co_return co_await sources->yandexPlaylistTracks(kind, uid);
        };
        break;
    }
    case library::PlaylistGroup::spotify: {
        const QJsonObject p = m_spotifyPlaylists[e.index];
        const QString owner = p.value(QStringLiteral("owner")).toObject().value(QStringLiteral("display_name")).toString();
        request.sourceName = QStringLiteral("Spotify");
        request.subtitle = owner.isEmpty() ? request.sourceName : owner;
        const QString id = e.id;
        request.loadTracks = [sources, id]() -> QCoro::Task<TrackList> {
            if (!sources) co_return {};
            co_return co_await sources->spotifyPlaylistTracks(id);
        };
        break;
    }
    case library::PlaylistGroup::linkImport: {
        const auto imports = UniversalPlaylistImportService::instance().playlists();
        // The service may have dropped an import since the card was built, and the index would
        // then point past the end.
        if (e.index >= imports.size()) return;
        const UniversalImportedPlaylist p = imports[e.index];
        request.subtitle = p.author;
        request.sourceName = TrackSourceExtension::displayName(p.source, en);
        // The tracks of an import are already here, so the loader carries its own copy and answers
        // without waiting, even if the import is removed meanwhile.
        const TrackList tracks = p.tracks;
        request.loadTracks = [tracks]() -> QCoro::Task<TrackList> { co_return tracks; };
        break;
    }
    case library::PlaylistGroup::cloud: {
        const QList<SorvanePlaylist> own = SorvanePlaylistService::instance().myPlaylists();
        if (e.index >= own.size()) return;
        const SorvanePlaylist p = own[e.index];
        request.sourceName = QStringLiteral("Sorvane");
        request.subtitle = p.author.displayName;
        const QString id = p.id;
        request.loadTracks = [id]() -> QCoro::Task<TrackList> {
            // The tracks are taken from a fresh request for the details, not from the list entry.
            // If no details come back, the page gets an empty list.
            const std::optional<SorvanePlaylist> loaded = co_await SorvanePlaylistService::instance().getPlaylistDetails(id);
            co_return loaded ? loaded->tracks : TrackList{};
        };
        break;
    }
    case library::PlaylistGroup::youTube: {
        // Asked again because the playlists belong to the service, not to this class; the index is
        // checked for the same reason as above.
        const auto playlists = m_sources->youTubePlaylists();
        if (e.index >= playlists.size()) return;
        request.subtitle = library::youTubeLabel(playlists[e.index]);
        request.sourceName = QStringLiteral("YouTube");
        const QString id = e.id;
        request.loadTracks = [sources, id]() -> QCoro::Task<TrackList> {
            if (!sources) co_return {};
            co_return co_await sources->youTubePlaylistTracks(QString(id));
        };
        break;
    }
    }
    nav.openServicePlaylist(request);
}

void LibraryScreenController::editPlaylist(int card) {
    // Only the user's own playlists can be edited, the same rule playlistCards reports as
    // "editable".
    if (card < 0 || card >= m_cards.size() || m_cards[card].group != library::PlaylistGroup::cloud) return;
    NavigationService::instance().showEditPlaylist(m_cards[card].id);
}

void LibraryScreenController::downloadPlaylist(int card) {
    if (card < 0 || card >= m_cards.size()) return;
    runPlaylistDownload(m_cards[card]);
}

// Gathers the tracks of a playlist and hands them to the offline store under the card's job id.
// The entry is taken by value on purpose: the coroutine keeps its copy while it waits, and m_cards
// may be rebuilt in that time.
QCoro::Task<> LibraryScreenController::runPlaylistDownload(library::PlaylistEntry e) {
    QPointer<LibraryScreenController> self(this);
    TrackList tracks;
    switch (e.group) {
    case library::PlaylistGroup::soundCloud:
        // These tracks came with the playlist, so there is no wait, only a conversion to the
        // common type.
        for (const SoundCloudTrack& t : m_soundCloudPlaylists[e.index].tracks) tracks.append(Track::fromSoundCloud(t));
        break;
    case library::PlaylistGroup::linkImport: {
        const auto imports = UniversalPlaylistImportService::instance().playlists();
        // An import that has gone leaves the list empty, and the method ends below without a
        // message.
        if (e.index < imports.size()) tracks = imports[e.index].tracks;
        break;
    }
    case library::PlaylistGroup::yandex: {
        const QJsonObject p = m_yandexPlaylists[e.index];
        const QString kind = QString::number(p.value(QStringLiteral("kind")).toVariant().toLongLong());
        tracks = co_await m_sources->yandexPlaylistTracks(kind, library::yandexOwnerUid(p));
        break;
    }
    case library::PlaylistGroup::spotify:
        tracks = co_await m_sources->spotifyPlaylistTracks(e.id);
        break;
    case library::PlaylistGroup::cloud: {
        // Loads the details as the page does; no answer counts as no tracks.
        const std::optional<SorvanePlaylist> loaded = co_await SorvanePlaylistService::instance().getPlaylistDetails(e.id);
        if (loaded) tracks = loaded->tracks;
        break;
    }
    case library::PlaylistGroup::youTube:
        tracks = co_await m_sources->youTubePlaylistTracks(QString(e.id));
        break;
    }
    // From here on members are used, so the controller must still exist. An empty playlist, or one
    // that failed to load, ends quietly without starting a job. The test also stands after the
    // wait because the state of the offline store can change during it.
    if (!self || tracks.isEmpty()) co_return;
    OfflineManager& offline = OfflineManager::instance();
    const QString quoted = QLatin1Char('"') + e.title + QLatin1Char('"');
    // The store ignores a second job while one runs: say so instead of announcing a download.
    if (offline.isPlaylistDownloading(e.jobId)) {
        Q_EMIT snackBar(english() ? QStringLiteral("Playlist ") + quoted + QStringLiteral(" is already downloading")
                                  : QStringLiteral("Плейлист ") + quoted + QStringLiteral(" уже загружается"),
                        kSnackMs);
        co_return;
    }
    // Comes after the test for this very playlist, which would also count as a running download
    // and would get the wrong message.
    if (offline.isAnyPlaylistDownloading()) {
        Q_EMIT snackBar(english() ? QStringLiteral("Another playlist is downloading: ") + quoted
                                        + QStringLiteral(" can be downloaded after it")
                                  : QStringLiteral("Уже идёт загрузка другого плейлиста — ") + quoted
                                        + QStringLiteral(" можно будет скачать после неё"),
                        kSnackMs);
        co_return;
    }
    // The job id must be the one the test above used, or a second press would not find the running
    // job.
    offline.downloadPlaylist(tracks, e.jobId);
    Q_EMIT snackBar(QStringLiteral("Загрузка плейлиста ") + quoted + QStringLiteral(" (") + QString::number(tracks.size())
                        + QStringLiteral(" треков)..."),
                    kSnackMs);
}

void LibraryScreenController::hidePlaylist(int card) {
    if (card < 0 || card >= m_cards.size()) return;
    // The card is not taken out here; it goes when the service's changed signal runs
    // rebuildPlaylists.
    PlaylistVisibilityService::instance().hide(m_cards[card].key);
}

void LibraryScreenController::toggleHidden(const QString& key) { PlaylistVisibilityService::instance().toggle(key); }
void LibraryScreenController::unhideAll() { PlaylistVisibilityService::instance().unhideAll(); }

// ---- artists, downloads, local files

QVariantList LibraryScreenController::artists() const {
    // The order is the manager's own, because openArtist takes a position in that same list.
    const bool en = english();
    QVariantList out;
    for (const SoundCloudUser& a : FavoriteArtistsManager::instance().artists()) {
        // An unknown number of followers is treated as zero, and zero is shown as an empty line.
        const qint64 followers = a.followersCount.value_or(0);
        out.append(QVariantMap{{QStringLiteral("id"), a.id},
                               {QStringLiteral("username"), a.username},
                               {QStringLiteral("avatarUrl"), library::webCoverUrl(a.avatarUrl)},
                               {QStringLiteral("followers"),
                                followers > 0 ? QString::number(followers) + (en ? QStringLiteral(" followers") : QStringLiteral(" подписчиков"))
                                              : QString()},
                               {QStringLiteral("verified"), a.verified},
                               {QStringLiteral("source"), int(a.source)}});
    }
    return out;
}

void LibraryScreenController::openArtist(int index) {
    // Holding the list in a local keeps the reference to the artist valid during the call below.
    const QList<SoundCloudUser> list = FavoriteArtistsManager::instance().artists();
    if (index < 0 || index >= list.size()) return;
    const SoundCloudUser& a = list[index];
    NavigationService::instance().openArtist(a.username, QVariant::fromValue(a), a.source, a.id);
}

void LibraryScreenController::removeArtist(qint64 id) { FavoriteArtistsManager::instance().removeFavorite(id); }

void LibraryScreenController::clearDownloads() { OfflineManager::instance().clearAll(); }

QCoro::Task<> LibraryScreenController::rescanLocalFiles() {
    QPointer<LibraryScreenController> self(this);
    const LocalImportSummary summary = co_await LocalLibraryManager::instance().refresh();
    if (!self) co_return;
    // The rescan answers in the window either way: what it found, or that nothing was new.
    const QString text = summary.saveFailed ? library::importSummaryText(summary, false)
                         : summary.added > 0 ? (english() ? QStringLiteral("New tracks found: %1") : QStringLiteral("Найдено новых треков: %1")).arg(summary.added)
                                             : (english() ? QStringLiteral("No new tracks found") : QStringLiteral("Новых треков не найдено"));
    Q_EMIT snackBar(text, kSnackMs);
}

QCoro::Task<> LibraryScreenController::pickLocalFiles() {
    QPointer<LibraryScreenController> self(this);
    QStringList patterns;
    // The star is put straight in front, so each extension has to bring its own dot.
    for (const QString& extension : LocalLibraryManager::supportedExtensions()) patterns << QLatin1Char('*') + extension;
    QList<FilePicker::Filter> filters;
    filters.append(FilePicker::Filter{english() ? QStringLiteral("Audio files") : QStringLiteral("Аудиофайлы"), patterns});
    const QString title = QStringLiteral("Выберите музыкальные файлы");
    QStringList paths = co_await FilePicker::instance().pickFiles(title, filters, true);
    // Drops empty paths, so that a result made up only of them counts as nothing chosen. It
    // touches a local only and may run before the controller is tested.
    paths.removeAll(QString());
    if (!self) co_return;
    if (paths.isEmpty()) {
        // No paths usually means the user closed the window, which needs no message. Only a
        // recorded failure of the picker is told.
        if (!FilePicker::lastFailure().isEmpty())
            Q_EMIT snackBar(english() ? QStringLiteral("Could not open the file picker")
                                      : QStringLiteral("Не удалось открыть окно выбора файлов"),
                            kSnackMs);
        co_return;
    }
    co_await importFiles(paths);
}

QCoro::Task<> LibraryScreenController::pickLocalFolder() {
    QPointer<LibraryScreenController> self(this);
    const QStringList chosen = co_await FilePicker::instance().pickFolder(QStringLiteral("Выберите папку с музыкой"));
    if (!self) co_return;
    // An empty first entry is treated like no choice. Just the first folder is used.
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        if (!FilePicker::lastFailure().isEmpty())
            Q_EMIT snackBar(english() ? QStringLiteral("Could not open the file picker")
                                      : QStringLiteral("Не удалось открыть окно выбора файлов"),
                            kSnackMs);
        co_return;
    }
    co_await importFolder(chosen.first());
}

// The path is taken by value so that the coroutine owns it for the whole import, whatever the
// caller does with its own.
QCoro::Task<> LibraryScreenController::importFolder(QString path) {
    QPointer<LibraryScreenController> self(this);
    const LocalImportSummary summary = co_await LocalLibraryManager::instance().addFolder(path);
    if (self) Q_EMIT snackBar(library::importSummaryText(summary, false), kSnackMs);
}

QCoro::Task<> LibraryScreenController::importFiles(QStringList paths) {
    QPointer<LibraryScreenController> self(this);
    // One picked file allows the special text for a track that is already in the library; a folder
    // import passes false instead.
    const bool single = paths.size() == 1;
    const LocalImportSummary summary = co_await LocalLibraryManager::instance().addFiles(paths);
    if (self) Q_EMIT snackBar(library::importSummaryText(summary, single), kSnackMs);
}

// ---- sign-ins and dialogs

void LibraryScreenController::signInYandex() {
    // Only opens the dialog; a change of the sign-ins is taken up by onSignInNotified.
    NavigationService::instance().showServiceSignIn(NavigationService::YandexSignIn);
}
void LibraryScreenController::signInYouTube() {
    NavigationService::instance().showServiceSignIn(NavigationService::YouTubeSignIn);
}
void LibraryScreenController::createPlaylist() { NavigationService::instance().showCreatePlaylist(); }
void LibraryScreenController::importPlaylist() { NavigationService::instance().showImportPlaylist(); }
void LibraryScreenController::showHiddenPlaylists() { NavigationService::instance().showHiddenPlaylists(); }

// ---- the load

void LibraryScreenController::onSignInNotified() {
    // Tells a real change of sign-ins from a mere notification by comparing with the state seen
    // last.
    const LibrarySources::SignIns now = m_sources->signIns();
    if (now == m_seen) {
        // The YouTube service keeps the account's playlists itself: a notification may bring new ones.
        rebuildPlaylists();
        return;
    }
    // A service signed out takes its playlists and likes of the last load with it.
    if (m_seen.soundCloud && !now.soundCloud) {
        m_soundCloudLikes.clear();
        m_soundCloudPlaylists.clear();
    }
    // YouTube needs no such line: its playlists are not kept here but read from the sources at
    // each rebuild.
    if (m_seen.yandex && !now.yandex) m_yandexPlaylists.clear();
    if (m_seen.spotify && !now.spotify) m_spotifyPlaylists.clear();
    // Set before the rebuild, because changed makes the view read the chips and those look at
    // m_seen. The rebuild in turn comes before the load, so the cards of a service signed out
    // disappear at once instead of after the network.
    m_seen = now;
    rebuildPlaylists();
    loadLibrary();
}

// Announces only a real switch of isLoading(). With two overlapping loads the counter goes 0, 1,
// 2, 1, 0 and the signal is sent at the first and the last step.
void LibraryScreenController::setLoads(int delta) {
    const bool before = isLoading();
    m_loadsInFlight += delta;
    if (before != isLoading()) Q_EMIT loadingChanged();
}

// The load behind the Refresh action: the same as loadLibrary, but it ends with a message so the
// user sees that something happened.
QCoro::Task<> LibraryScreenController::refreshByUser() {
    QPointer<LibraryScreenController> self(this);
    const LibrarySources::SignIns signIns = m_sources->signIns();
    // Made before the load starts, so that failures during it are the ones it reports.
    const NetworkFailureWatch network;
    co_await loadLibrary();
    if (!self) co_return;
    const bool en = english();
    // A network failure is told first, since "updated" would be untrue then. The hint to sign in
    // uses the sign-ins read before the load.
    const QString text = network.failed() ? AppStrings::networkFailure()
                         : !(signIns.soundCloud || signIns.yandex || signIns.spotify || signIns.youTube)
                             ? (en ? QStringLiteral("Library updated. Sign in to a service to see its playlists here")
                                   : QStringLiteral("Библиотека обновлена. Войдите в сервис, чтобы видеть здесь его плейлисты"))
                             : (en ? QStringLiteral("Library updated") : QStringLiteral("Библиотека обновлена"));
    Q_EMIT snackBar(text, kSnackMs);
}

// Runs the five loads side by side and returns when all have ended. Each shows its own result as
// soon as it has one, so a slow service does not hold back the others.
QCoro::Task<> LibraryScreenController::loadLibrary() {
    QPointer<LibraryScreenController> self(this);
    // Loads may overlap (a sign-in change during a load, a second Refresh): the flag stays up
    // until the last of them has ended.
    setLoads(+1);
    std::vector<QCoro::Task<>> loads;
    // Calling a load already starts it, up to its first wait. Writing co_await on each of these
    // lines would run them one after another.
    loads.push_back(loadSoundCloud());
    loads.push_back(loadYandex());
    loads.push_back(loadSpotify());
    loads.push_back(loadYouTube());
    loads.push_back(loadCloud());
    // Waits in order, yet the total is about that of the slowest: a load that ended earlier lets
    // the loop pass at once.
    for (QCoro::Task<>& load : loads) co_await std::move(load);
    // If the controller is gone there is no counter left to lower.
    if (self) self->setLoads(-1);
}

QCoro::Task<> LibraryScreenController::loadSoundCloud() {
    if (!m_sources->signIns().soundCloud) co_return;
    QPointer<LibraryScreenController> self(this);
    LibrarySources::SoundCloudLibrary lib = co_await m_sources->loadSoundCloud();
    // Tested again after the wait: if the user signed out meanwhile, onSignInNotified has already
    // cleared the lists and a late answer would bring them back. The order matters too, since
    // m_sources may be read only while the controller exists.
    if (!self || !m_sources->signIns().soundCloud) co_return;
    m_soundCloudLikes = lib.likes;
    m_soundCloudPlaylists = lib.playlists;
    rebuildPlaylists();
    // An empty answer is not passed on, so it cannot touch the favourites. The likes reach their
    // tab by way of FavoritesManager, whose changed signal runs readLikes.
    if (!m_soundCloudLikes.isEmpty()) FavoritesManager::instance().syncWithCloudLikes(m_soundCloudLikes);
}

QCoro::Task<> LibraryScreenController::loadYandex() {
    if (!m_sources->signIns().yandex) co_return;
    QPointer<LibraryScreenController> self(this);
    LibrarySources::JsonLibrary lib = co_await m_sources->loadYandex();
    // The same two tests as for SoundCloud: the controller first, then a sign-out during the wait.
    if (!self || !m_sources->signIns().yandex) co_return;
    if (!lib.likes.isEmpty()) FavoritesManager::instance().syncWithUnifiedTracks(lib.likes);
    m_yandexPlaylists = lib.playlists;
    rebuildPlaylists();
}

QCoro::Task<> LibraryScreenController::loadSpotify() {
    if (!m_sources->signIns().spotify) co_return;
    QPointer<LibraryScreenController> self(this);
    LibrarySources::JsonLibrary lib = co_await m_sources->loadSpotify();
    if (!self || !m_sources->signIns().spotify) co_return;
    if (!lib.likes.isEmpty()) FavoritesManager::instance().syncWithUnifiedTracks(lib.likes);
    // Replaces the list of the last load as a whole, and the rebuild must follow directly because
    // the old cards hold indexes into the old list.
    m_spotifyPlaylists = lib.playlists;
    rebuildPlaylists();
}

// Fetches likes only; the playlists come from youTubePlaylists() whenever the cards are rebuilt.
QCoro::Task<> LibraryScreenController::loadYouTube() {
    if (!m_sources->signIns().youTube) co_return;
    QPointer<LibraryScreenController> self(this);
    const TrackList likes = co_await m_sources->loadYouTubeLikes();
    if (!self || likes.isEmpty()) co_return;
    FavoritesManager::instance().syncWithUnifiedTracks(likes);
}

// Needs no sign-in test and stores nothing here: the sources refresh the playlists, and the
// rebuild reads them through SorvanePlaylistService.
QCoro::Task<> LibraryScreenController::loadCloud() {
    QPointer<LibraryScreenController> self(this);
    co_await m_sources->loadCloudPlaylists();
    if (self) rebuildPlaylists();
}

}  // namespace sorvane

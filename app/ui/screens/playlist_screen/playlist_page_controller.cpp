/*
 * Runs a playlist page from one opened request: the open call stores it and start() launches the
 * loads, whose tracks land in m_tracks. The getters work out cover, counts and download state from
 * the stored state at each read, so the view depends on changed and servicesChanged to read them
 * again. Actions hand the tracks to the player, the offline manager, navigation or the page's
 * cloud object. Coroutines that touch members after a wait hold a QPointer to the page and test it
 * first, and m_loadGeneration drops a load that a newer one has overtaken.
 */
#include "playlist_page_controller.h"

#include "core/web_clients/soundcloud_api.h"
#include "core/file_picker/file_picker.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"
#include "core/playlist_pages/playlist_page_logic.h"
#include "core/service_tree/service_tree.h"
#include "core/storage/offline_manager.h"
#include "ui/theme/shell_language.h"

#include <QDebug>
#include <QRandomGenerator>

#include <algorithm>
#include <exception>
#include <random>

namespace sorvane {
namespace {

// The static lives inside the function, so it is built on first use. It starts empty, and
// loadSoundCloud() takes an empty reader to mean readFromTree().
PlaylistPageController::SoundCloudReader& soundCloudReader() {
    static PlaylistPageController::SoundCloudReader reader;
    return reader;
}

// Without a tree or a client this returns nullopt, which loadSoundCloud() counts as a failed load,
// the same as an exception.
QCoro::Task<std::optional<SoundCloudPlaylist>> readFromTree(qint64 id) {
    ServiceTree* tree = ServiceTree::current();
    SoundCloudApi* api = tree ? tree->get<SoundCloudApi>() : nullptr;
    if (!api) co_return std::nullopt;
    // The tree keeps every client it made, so this one outlives the wait.
    co_return co_await api->getPlaylist(id);
}

AudioPlayerService* player() { return AudioPlayerService::instance(); }

}  // namespace

void PlaylistPageController::setSoundCloudReader(SoundCloudReader reader) { soundCloudReader() = std::move(reader); }

// The cloud object may be null, so it is tested here and before each use. Offline and cloud
// changes are passed on as servicesChanged alone, since the track list does not depend on them.
PlaylistPageController::PlaylistPageController(QObject* parent)
    : QObject(parent), m_cloud(PlaylistPageCloud::make()) {
    connect(&OfflineManager::instance(), &OfflineManager::changed, this, &PlaylistPageController::servicesChanged);
    if (m_cloud) connect(m_cloud.get(), &PlaylistPageCloud::changed, this, &PlaylistPageController::servicesChanged);
    // Both signals are needed: metaLine is bound to changed, while the translated downloadLabel is
    // bound to servicesChanged.
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, [this] {
        Q_EMIT changed();
        Q_EMIT servicesChanged();
    });
    // An edit saved by the playlist editor: the page reads its tracks again (keeping its title).
    connect(&NavigationService::instance(), &NavigationService::playlistEdited, this, [this](const QString& id) {
        // Edits of other playlists are ignored. A load still running is overtaken here, because
        // loadService() raises the generation.
        if (m_service && ownPlaylistId() == id) loadService();
    });
}

PlaylistPageController::~PlaylistPageController() = default;

bool PlaylistPageController::english() const { return ShellLanguage::instance().isEn(); }

// The tracks that came with the playlist are converted before start(), so the first changed signal
// already shows them while the full playlist is being read.
void PlaylistPageController::openSoundCloud(const SoundCloudPlaylist& playlist) {
    if (m_started) return;
    m_soundCloud = playlist;
    TrackList tracks;
    for (const SoundCloudTrack& t : playlist.tracks) tracks.append(Track::fromSoundCloud(t));
    m_tracks = tracks;
    start();
}

void PlaylistPageController::openService(const ServicePlaylistRequest& request) {
    if (m_started) return;
    m_service = request;
    start();
}

// A value of another type is ignored and leaves the page unopened, so a later open call can still
// succeed.
void PlaylistPageController::openSoundCloudValue(const QVariant& playlist) {
    if (playlist.canConvert<SoundCloudPlaylist>()) openSoundCloud(playlist.value<SoundCloudPlaylist>());
}

void PlaylistPageController::openServiceValue(const QVariant& request) {
    if (request.canConvert<ServicePlaylistRequest>()) openService(request.value<ServicePlaylistRequest>());
}

// The flag is set before the signals, so a slot that calls an open method again is turned away.
// The tasks are not awaited: a QCoro task starts running at the call and carries on after its
// handle is dropped. The stored cover is read for a service page only, because coverAddress()
// ignores it on a SoundCloud page.
void PlaylistPageController::start() {
    m_started = true;
    Q_EMIT changed();
    Q_EMIT servicesChanged();
    if (m_service) loadCover();
    load();
}

// ---- what the page shows

QString PlaylistPageController::title() const {
    if (m_soundCloud) return m_soundCloud->title;
    return m_service ? m_service->title : QString();
}

QString PlaylistPageController::ownerText() const {
    if (m_soundCloud) {
        const QString name = m_soundCloud->user.username;
        return name.isEmpty() ? QStringLiteral("SoundCloud") : name;
    }
    if (!m_service) return {};
    return m_service->subtitle.isEmpty() ? m_service->sourceName : m_service->subtitle;
}

// Before either open call this reports soundCloud, since the property must hold some source
// number.
int PlaylistPageController::source() const {
    if (m_service) return int(m_service->source);
    return int(TrackSource::soundCloud);
}

QString PlaylistPageController::description() const {
    return m_soundCloud ? m_soundCloud->description : QString();
}

// The first address that is not empty wins. With no picked cover and no caller's address, the
// artwork of the first track is used, so the cover can change when the tracks arrive.
QString PlaylistPageController::coverAddress() const {
    if (m_soundCloud) return m_soundCloud->artworkUrl;
    if (!m_service) return {};
    if (!m_customCover.isEmpty()) return m_customCover;
    if (!m_service->coverUrl.isEmpty()) return m_service->coverUrl;
    if (!m_tracks.isEmpty()) return m_tracks.first().highResArtworkUrl();
    return {};
}

bool PlaylistPageController::coverIsLocalFile() const { return playlist_page::isLocalImageFile(coverAddress()); }

QVariantList PlaylistPageController::trackValues() const {
    QVariantList out;
    out.reserve(m_tracks.size());
    for (const Track& t : m_tracks) out.append(QVariant::fromValue(t));
    return out;
}

QString PlaylistPageController::metaLine() const {
    const bool en = english();
    // Before the tracks arrive the service page shows the count its caller knew.
    qint64 count = m_tracks.size();
    // With a trackCount of 25 and no tracks yet, the line counts 25; once 24 tracks have loaded,
    // it counts 24.
    if (m_service && m_tracks.isEmpty()) count = m_service->trackCount;
    return playlist_page::metaLine(count, playlist_page::formatTotalDuration(m_tracks, en), en);
}

void PlaylistPageController::setGrid(bool grid) {
    if (grid == m_grid) return;
    m_grid = grid;
    Q_EMIT changed();
}

// An id given by the caller comes before the derived one. downloading() and toggleDownload() both
// go through here, so a download is looked up under the id it was started with.
QString PlaylistPageController::downloadJobId() const {
    if (m_soundCloud) return playlist_page::soundCloudJobId(m_soundCloud->title);
    if (!m_service) return {};
    if (!m_service->downloadJobId.isEmpty()) return m_service->downloadJobId;
    return playlist_page::serviceJobId(m_service->sourceName, m_service->title);
}

bool PlaylistPageController::downloading() const {
    return OfflineManager::instance().isPlaylistDownloading(downloadJobId());
}

bool PlaylistPageController::fullyDownloaded() const {
    return OfflineManager::instance().isPlaylistFullyDownloaded(m_tracks);
}

// A running download is tested first, so its cancel label wins even if the tracks already count as
// fully downloaded.
QString PlaylistPageController::downloadLabel() const {
    const bool en = english();
    if (downloading()) return en ? QStringLiteral("Cancel download") : QStringLiteral("Отменить скачивание");
    if (fullyDownloaded()) return en ? QStringLiteral("Fully downloaded") : QStringLiteral("Скачано полностью");
    return en ? QStringLiteral("Download all tracks") : QStringLiteral("Скачать все треки");
}

// The own playlist is found by title at each call and nothing is cached, so a rename or deletion
// in the cloud shows at the next read. Page and playlist are tied by equal titles, not by an id.
std::optional<QString> PlaylistPageController::ownPlaylistId() const {
    if (!m_service || !m_cloud) return std::nullopt;
    return m_cloud->ownPlaylistId(m_service->title);
}

bool PlaylistPageController::canDelete() const {
    return m_service && m_service->source == TrackSource::sorvane && hasOwnPlaylist();
}

// ---- loading

void PlaylistPageController::setTracks(TrackList tracks) {
    // A successful load ends here with the flag and error settled before the signals, so slots see
    // one consistent state. servicesChanged is sent too because fullyDownloaded() depends on the
    // tracks.
    m_tracks = std::move(tracks);
    m_loading = false;
    m_loadError.clear();
    Q_EMIT changed();
    Q_EMIT servicesChanged();
}

QString PlaylistPageController::failedLoadText() const {
    return english() ? QStringLiteral("Could not load the playlist's tracks")
                     : QStringLiteral("Не удалось загрузить треки плейлиста");
}

QCoro::Task<> PlaylistPageController::load() {
    if (m_soundCloud) co_await loadSoundCloud();
    else if (m_service) co_await loadService();
}

// Reads the full playlist and swaps it in only if it has tracks. An answer without tracks is no
// failure: the opening tracks stay and no error is shown. A missing answer or an exception sets
// the error text only when m_tracks is empty.
QCoro::Task<> PlaylistPageController::loadSoundCloud() {
    QPointer<PlaylistPageController> self(this);
    // The number is taken before the wait. If this load gets 1 and a retry gets 2 meanwhile, the
    // comparison after the wait fails for 1 and its answer is dropped.
    const quint64 generation = ++m_loadGeneration;
    const qint64 id = m_soundCloud->id;
    // A local copy keeps the function and what it captured alive during the wait, even if
    // setSoundCloudReader() replaces the shared one.
    SoundCloudReader reader = soundCloudReader() ? soundCloudReader() : SoundCloudReader(&readFromTree);
    std::optional<SoundCloudPlaylist> full;
    bool failed = false;
    try {
        full = co_await reader(id);
        failed = !full.has_value();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[PlaylistScreen] load error:" << e.what();
        failed = true;
    }
    // The pointer must be tested first: once the page is gone, reading m_loadGeneration would
    // touch freed memory.
    if (!self || generation != m_loadGeneration) co_return;
    if (full && !full->tracks.isEmpty()) {
        m_soundCloud = *full;
        TrackList tracks;
        for (const SoundCloudTrack& t : full->tracks) tracks.append(Track::fromSoundCloud(t));
        setTracks(std::move(tracks));
        co_return;
    }
    // The playlist the page was opened with stays; a failure matters only when it has nothing to show.
    m_loading = false;
    m_loadError = failed && m_tracks.isEmpty() ? failedLoadText() : QString();
    Q_EMIT changed();
}

// Runs the caller's loader for the first load, for a retry and after an edit. A request without a
// loader ends as an empty list with no error. Exceptions of any type are turned into text here, so
// none leaves the coroutine from the loader.
QCoro::Task<> PlaylistPageController::loadService() {
    QPointer<PlaylistPageController> self(this);
    const quint64 generation = ++m_loadGeneration;
    // Copied out of the request so that the function and its captures last until the loader
    // finishes, even when the page is destroyed first.
    const auto loader = m_service->loadTracks;
    if (!loader) {
        setTracks({});
        co_return;
    }
    TrackList tracks;
    QString error;
    try {
        tracks = co_await loader();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (!self || generation != m_loadGeneration) co_return;
    if (!error.isEmpty()) {
        qDebug().noquote() << "[ServicePlaylistScreen] load error: " + error;
        // The tracks shown before (an earlier load) stay; the error and its retry show over nothing else.
        m_loading = false;
        if (m_tracks.isEmpty()) m_loadError = failedLoadText();
        Q_EMIT changed();
        co_return;
    }
    setTracks(std::move(tracks));
}

// Does nothing before the page is opened. The error is cleared and the loading flag raised before
// the signal, so the view goes straight from the error to the waiting state.
void PlaylistPageController::retry() {
    if (!m_started) return;
    m_loadError.clear();
    m_loading = true;
    Q_EMIT changed();
    load();
}

// The stored path is looked up by the playlist's title, under the same key that setCustomCover()
// writes. A missing setting becomes an empty string and leaves the cover as it is.
QCoro::Task<> PlaylistPageController::loadCover() {
    const QString path = SettingsStore::instance().getString(playlist_page::coverKey(m_service->title)).value_or(QString());
    // A cover picked on this page meanwhile wins.
    if (path.isEmpty() || !m_customCover.isEmpty()) co_return;
    m_customCover = path;
    Q_EMIT changed();
}

// ---- actions

void PlaylistPageController::playAll() {
    AudioPlayerService* p = player();
    if (!p || m_tracks.isEmpty()) return;
    PlayOptions options;
    // The queue is the whole list and index 0 names its first track, so the track passed to
    // playTrack() and the queue position agree.
    options.queue = m_tracks;
    options.index = 0;
    p->playTrack(m_tracks.first(), options);
}

void PlaylistPageController::addAllToQueue() {
    AudioPlayerService* p = player();
    if (!p || m_tracks.isEmpty()) return;
    p->addAllToQueue(m_tracks);
    const QString n = QString::number(m_tracks.size());
    Q_EMIT snackBar(english() ? QStringLiteral("Added ") + n + QStringLiteral(" tracks to queue")
                              : QStringLiteral("Добавлено ") + n + QStringLiteral(" треков в очередь"),
                    kQueueSnackMs, Tone::Info);
}

void PlaylistPageController::shuffleAll() {
    AudioPlayerService* p = player();
    if (!p || m_tracks.isEmpty()) return;
    // Only a copy is shuffled, so the page keeps its order. The shuffled first track is both the
    // one played and the one at index 0.
    TrackList copy = m_tracks;
    std::shuffle(copy.begin(), copy.end(), *QRandomGenerator::global());
    PlayOptions options;
    options.queue = copy;
    options.index = 0;
    p->playTrack(copy.first(), options);
}

void PlaylistPageController::toggleDownload() {
    OfflineManager& offline = OfflineManager::instance();
    // The cancel call takes no id, so this check is what limits it to a download running under
    // this page's job id.
    if (downloading()) {
        offline.cancelPlaylistDownload();
        return;
    }
    if (m_tracks.isEmpty()) return;
    offline.downloadPlaylist(m_tracks, downloadJobId());
}

void PlaylistPageController::saveToSorvane() {
    // Nothing to save: the picker of targets would offer this very playlist for no tracks.
    if (m_tracks.isEmpty()) {
        Q_EMIT snackBar(english() ? QStringLiteral("The playlist has no tracks to save")
                                  : QStringLiteral("В плейлисте нет треков для сохранения"),
                        kResultSnackMs, Tone::Info);
        return;
    }
    NavigationService::instance().showAddTracksToPlaylist(m_tracks, title());
}

// Sends the page's tracks to the cloud as a new playlist. Sign-in is checked before the tracks, so
// a signed-out user is led to the sign-in page even from an empty playlist. The early exits come
// before m_publishing is set and so have nothing to undo.
QCoro::Task<> PlaylistPageController::publish() {
    QPointer<PlaylistPageController> self(this);
    const bool en = english();
    // One publish at a time: a second tap while one runs would make a second cloud playlist.
    if (m_publishing) co_return;
    if (!m_cloud || !m_cloud->isSignedIn()) {
        NavigationService::instance().showAccountSignIn();
        co_return;
    }
    // The copy fixes what is published: a reload that finishes during the wait changes m_tracks
    // but not this list.
    const TrackList tracks = m_tracks;
    if (!playlist_page::hasStreamingTrack(tracks)) {
        Q_EMIT snackBar(en ? QStringLiteral("Playlist has no tracks from streaming platforms")
                           : QStringLiteral("В плейлисте нет треков со стриминговых площадок"),
                        kResultSnackMs, Tone::Info);
        co_return;
    }
    QString cover;
    QString description;
    if (m_soundCloud) {
        cover = m_soundCloud->artworkUrl;
        description = m_soundCloud->description;
    } else {
        // A picked cover stays on this computer: only the caller's address is sent.
        cover = m_service->coverUrl;
        // A subtitle "Anna" gives the description "by Anna"; a null subtitle leaves the
        // description null.
        if (!m_service->subtitle.isNull()) description = QStringLiteral("by ") + m_service->subtitle;
    }
    m_publishing = true;
    Q_EMIT changed();
    Q_EMIT snackBar(en ? QStringLiteral("Publishing to Sorvane...") : QStringLiteral("Публикация в Sorvane..."),
                    kProgressSnackMs, Tone::Progress);
    PlaylistPageCloud* cloud = m_cloud.get();
    const bool ok = co_await cloud->publish(title(), description, cover, tracks);
    // The cloud object belongs to the page, so both the flag and the later errorText() call are
    // reachable only while the page lives.
    if (!self) co_return;
    m_publishing = false;
    Q_EMIT changed();
    if (ok) {
        // The language is asked again rather than taken from en, since it may have been switched
        // during the wait.
        Q_EMIT snackBar(english() ? QStringLiteral("Playlist successfully published to Sorvane!")
                                  : QStringLiteral("Плейлист успешно выложен в Sorvane!"),
                        kResultSnackMs, Tone::Success);
        co_return;
    }
    const QString error = cloud->errorText();
    Q_EMIT snackBar(!error.isEmpty() ? error
                    : english()      ? QStringLiteral("Failed to publish playlist")
                                     : QStringLiteral("Не удалось выложить плейлист"),
                    kResultSnackMs, Tone::Error);
}

QCoro::Task<> PlaylistPageController::pickCover() {
    if (!m_service) co_return;
    QPointer<PlaylistPageController> self(this);
    QList<FilePicker::Filter> filters;
    filters.append(FilePicker::Filter{english() ? QStringLiteral("Images") : QStringLiteral("Изображения"),
                                      {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                       QStringLiteral("*.webp"), QStringLiteral("*.gif")}});
    const QString caption = english() ? QStringLiteral("Choose a cover") : QStringLiteral("Выберите обложку");
    const QStringList paths = co_await FilePicker::instance().pickFiles(caption, filters, false);
    if (!self) co_return;
    // An empty answer covers both a cancelled dialog and a picker that could not open. Only a
    // recorded failure text brings up a message; a plain cancel stays silent.
    if (paths.isEmpty() || paths.first().isEmpty()) {
        if (!FilePicker::lastFailure().isEmpty())
            Q_EMIT snackBar(english() ? QStringLiteral("Could not open the file picker")
                                      : QStringLiteral("Не удалось открыть окно выбора файлов"),
                            kResultSnackMs, Tone::Error);
        co_return;
    }
    co_await setCustomCover(paths.first());
}

// Shows the cover first, then stores its path, then sends it to the own playlist if there is one.
// Failures of the last two steps are only logged, so the cover stays on the page either way. No
// member is touched after the wait, which is why no QPointer is held here.
QCoro::Task<> PlaylistPageController::setCustomCover(QString path) {
    if (!m_service || path.isEmpty()) co_return;
    m_customCover = path;
    Q_EMIT changed();
    if (!SettingsStore::instance().setString(playlist_page::coverKey(m_service->title), path))
        qDebug().noquote() << "[ServicePlaylistScreen] _pickCover error: the setting could not be stored";
    const std::optional<QString> own = ownPlaylistId();
    if (!own || !m_cloud) co_return;
    if (!co_await m_cloud->setCover(*own, path))
        qDebug().noquote() << "[ServicePlaylistScreen] _pickCover error: the playlist's cover was not updated";
}

void PlaylistPageController::editPlaylist() {
    if (const auto own = ownPlaylistId()) NavigationService::instance().showEditPlaylist(*own);
}

// Sends only the question. While a deletion runs, a further request is dropped, so no second
// dialog is asked for.
void PlaylistPageController::requestDelete() {
    if (!canDelete() || m_deleting) return;
    Q_EMIT confirmDeleteRequested(title());
}

QCoro::Task<bool> PlaylistPageController::deleteOwnPlaylist() {
    // The conditions are checked again because the playlist or the sign-in may have changed while
    // the confirmation was open.
    const std::optional<QString> own = canDelete() ? ownPlaylistId() : std::nullopt;
    if (!own || m_deleting) co_return false;
    QPointer<PlaylistPageController> self(this);
    m_deleting = true;
    Q_EMIT changed();
    PlaylistPageCloud* cloud = m_cloud.get();
    const bool ok = co_await cloud->deletePlaylist(*own);
    // With the page gone there is nobody to notify, but an awaiting caller still gets the real
    // result.
    if (!self) co_return ok;
    m_deleting = false;
    Q_EMIT changed();
    if (ok) {
        Q_EMIT closeRequested();
        co_return true;
    }
    const QString error = cloud->errorText();
    Q_EMIT snackBar(!error.isEmpty() ? error
                    : english()      ? QStringLiteral("Failed to delete playlist")
                                     : QStringLiteral("Не удалось удалить плейлист"),
                    kResultSnackMs, Tone::Error);
    co_return false;
}

}  // namespace sorvane

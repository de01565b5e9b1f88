/*
 * Answers the now-playing view's layout questions and runs its track actions. Sizes, drags and
 * colours are passed on to functions in the now_playing namespace, whose enums and structs are
 * turned into strings and maps that QML can read. Texts are chosen by the shell language at the
 * time of the call. Menu actions and the similar-tracks search are coroutines that hold a QPointer
 * to the controller, because it may be destroyed during an await, and they report to the user
 * through snack().
 */
#include "now_playing_controller.h"

#include "core/localization/app_strings.h"
#include "core/platform/http_client.h"

#include <QDebug>

#include "core/web_clients/soundcloud_api.h"
#include "core/appearance/player_ui_service.h"
#include "core/service_tree/service_tree.h"
#include "core/now_playing/now_playing_layout.h"
#include "core/now_playing/now_playing_queue.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/offline_manager.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QLoggingCategory>
#include <QQuickItem>

namespace sorvane {

namespace {
// A function-local static, created on first use and shared by all controllers. While it holds no
// function it tests false, and fetchSimilarTask() then uses the service tree's client.
NowPlayingController::SearchFn& searchOverride() {
    static NowPlayingController::SearchFn fn;
    return fn;
}
}  // namespace

NowPlayingController::NowPlayingController(QObject* parent) : QObject(parent) {}

void NowPlayingController::setPlayer(AudioPlayerService* player) {
    if (player == m_player) return;
    // Held in a QPointer and not owned: once the player is destroyed this reads null, which is why
    // the methods below test it before use.
    m_player = player;
    Q_EMIT playerChanged();
}

QObject* NowPlayingController::playerUi() const { return &PlayerUiService::instance(); }

// Applies to every controller, existing ones included. Passing an empty function brings back the
// service tree's client.
void NowPlayingController::setSearchOverride(SearchFn search) { searchOverride() = std::move(search); }

bool NowPlayingController::english() { return ShellLanguage::instance().isEn(); }

QString NowPlayingController::layoutFor(double w, double h) const {
    // Portrait leaves the switch for the final return, so each path returns a value without a
    // default case, and the compiler can still warn when a new layout is not handled. dragEnd() is
    // built the same way.
    switch (now_playing::layoutFor(w, h)) {
    case now_playing::Layout::Desktop: return QStringLiteral("desktop");
    case now_playing::Layout::Landscape: return QStringLiteral("landscape");
    case now_playing::Layout::Portrait: break;
    }
    return QStringLiteral("portrait");
}

QVariantMap NowPlayingController::desktopGeometry(double w, double h, double a) const {
    const auto g = now_playing::desktopGeometry(w, h, a);
    return {{QStringLiteral("scale"), g.scale},           {QStringLiteral("canvasWidth"), g.canvasWidth},
            {QStringLiteral("canvasHeight"), g.canvasHeight}, {QStringLiteral("contentWidth"), g.contentWidth},
            {QStringLiteral("halfWidth"), g.halfWidth},   {QStringLiteral("artwork"), g.artwork},
            {QStringLiteral("leftWidth"), g.leftWidth}};
}

QString NowPlayingController::dragEnd(double d, double u, bool lyricsOpen) const {
    switch (now_playing::dragEnd(d, u, lyricsOpen)) {
    case now_playing::DragEnd::SnapBack: return QStringLiteral("snapBack");
    case now_playing::DragEnd::Dismiss: return QStringLiteral("dismiss");
    case now_playing::DragEnd::CloseLyrics: break;
    }
    return QStringLiteral("closeLyrics");
}

double NowPlayingController::dragStep(double v, double dy, double hs) const { return now_playing::dragStep(v, dy, hs); }
double NowPlayingController::cornerRadius(double v) const { return now_playing::frameCornerRadius(v); }
double NowPlayingController::portraitArtwork(double w, double h, bool under) const {
    return now_playing::portraitArtwork(w, h, under);
}
double NowPlayingController::miniLyricsHeight(double h) const { return now_playing::portraitMiniLyricsHeight(h); }
double NowPlayingController::landscapeArtwork(double h) const { return now_playing::landscapeArtwork(h); }
QColor NowPlayingController::accentColor(bool bright) const { return now_playing::accentColor(bright); }
QColor NowPlayingController::backgroundColor(bool solid, double opacity) const {
    return now_playing::backgroundColor(solid, opacity);
}
double NowPlayingController::slideCurve(double t) const { return now_playing::slideCurve(t); }

// A plain method without a notify signal, so QML must call it again when the queue, the current
// track or the language changes.
QVariantMap NowPlayingController::nextUp() const {
    const bool en = english();
    // Without a player both values keep these defaults, which leads to the empty-queue text at the
    // end.
    std::optional<Track> next;
    bool wave = false;
    if (m_player) {
        next = now_playing::nextUp(m_player->queue(), m_player->currentIndex(), m_player->isRepeatOne());
        wave = m_player->isWaveMode();
    }
    // A known next track wins over wave mode: the wave text appears only if now_playing::nextUp()
    // found none.
    if (next) {
        // Only this map carries trackId. Code reading the other two must test "has" first.
        return {{QStringLiteral("has"), true},
                {QStringLiteral("title"), en ? QStringLiteral("Next up") : QStringLiteral("Следующий трек")},
                {QStringLiteral("line"), now_playing::nextUpLine(*next)},
                {QStringLiteral("trackId"), next->id}};
    }
    if (wave) {
        return {{QStringLiteral("has"), false},
                {QStringLiteral("title"), en ? QStringLiteral("Endless Wave") : QStringLiteral("Моя Волна")},
                {QStringLiteral("line"), en ? QStringLiteral("Next tracks will be generated automatically")
                                            : QStringLiteral("Далее заиграют рекомендации")}};
    }
    return {{QStringLiteral("has"), false},
            {QStringLiteral("title"), en ? QStringLiteral("No tracks next") : QStringLiteral("Очередь завершена")},
            {QStringLiteral("line"),
             en ? QStringLiteral("Add more tracks to queue") : QStringLiteral("Добавьте треки в очередь")}};
}

QString NowPlayingController::queueLinkText(int count) const { return now_playing::queueLinkText(count); }

QVariantList NowPlayingController::menuItems(const Track& track) const {
    const bool en = english();
    const FavoritesManager& favorites = FavoritesManager::instance();
    // Likes, dislikes and downloads are read once, so the list is a snapshot. It must be built
    // again after an action for labels and icons to match.
    const bool liked = favorites.isLiked(track.id);
    const bool disliked = favorites.isDisliked(track.id);
    const bool downloaded = OfflineManager::instance().isDownloaded(track.id);
    // Qt reads eight digits as alpha first, so dim is white with alpha B3, 179 of 255 or about 70
    // percent.
    const QString white = QStringLiteral("#FFFFFF"), dim = QStringLiteral("#B3FFFFFF"), red = QStringLiteral("#FF5252");
    // The value is the key that runMenuAction() compares, so a renamed value has to change in both
    // places. Label and icon are free to differ.
    auto item = [](const QString& value, const QString& label, const QString& icon, const QString& color,
                   const QString& labelColor) {
        return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label},
                           {QStringLiteral("icon"), icon},   {QStringLiteral("color"), color},
                           {QStringLiteral("labelColor"), labelColor}};
    };
    QVariantList items;
    items << item(QStringLiteral("remove_queue"), en ? "Remove from queue" : "Удалить из очереди",
                  QStringLiteral("trash"), red, red);
    // Present only for a downloaded track, so the list has six or seven items and positions after
    // the first are not fixed.
    if (downloaded)
        items << item(QStringLiteral("delete_download"), en ? "Delete downloaded track" : "Удалить скачанный файл",
                      QStringLiteral("trash"), red, red);
    // The value is the same in both states because the action toggles; only label, icon and icon
    // colour follow the state.
    items << item(QStringLiteral("toggle_fav"),
                  liked ? (en ? "Remove from favorites" : "Удалить из любимых")
                        : (en ? "Add to favorites" : "Добавить в любимые"),
                  liked ? QStringLiteral("heart_fill") : QStringLiteral("heart"),
                  liked ? QStringLiteral("#FF4081") : dim, white);
    // Unlike the favourite item, an active dislike colours its label as well as its icon.
    items << item(QStringLiteral("toggle_dislike"),
                  disliked ? (en ? "Remove dislike" : "Убрать дизлайк") : (en ? "Dislike track" : "Не нравится (дизлайк)"),
                  disliked ? QStringLiteral("thumb_down_fill") : QStringLiteral("thumb_down"),
                  disliked ? QStringLiteral("#EF4444") : dim, disliked ? QStringLiteral("#EF4444") : white);
    items << item(QStringLiteral("add_playlist"), en ? "Add to playlist..." : "Добавить в плейлист...",
                  QStringLiteral("plus_circle"), dim, white);
    items << item(QStringLiteral("open_artist"), en ? "Go to artist" : "Перейти к исполнителю",
                  QStringLiteral("person"), dim, white);
    items << item(QStringLiteral("copy_info"), en ? "Copy track title" : "Копировать название", QStringLiteral("copy"),
                  dim, white);
    return items;
}

void NowPlayingController::menuAction(const QString& value, const Track& track, QObject* view) {
    runMenuAction(value, track, QPointer<QObject>(view));
}

// Takes value and track by copy, as the caller's references may be gone once the coroutine
// resumes. A value that matches no branch does nothing.
QCoro::Task<> NowPlayingController::runMenuAction(QString value, Track track, QPointer<QObject> view) {
    // Made before the first await, since afterwards it is the only way to tell whether this object
    // still exists.
    QPointer<NowPlayingController> self(this);
    const bool en = english();
    if (value == QLatin1String("remove_queue")) {
        if (!m_player) co_return;
        // A copy, so the loop does not depend on the player's own list.
        const TrackList queue = m_player->queue();
        for (int i = 0; i < queue.size(); ++i) {
            if (queue[i].id != track.id) continue;
            // No await lies between copying the queue and this call, so i is still the track's
            // position. The coroutine ends after this first match, because removing an entry
            // shifts the positions behind it. A track that is not in the queue gives no note.
            co_await m_player->removeFromQueue(i);
            if (self) Q_EMIT snack(en ? QStringLiteral("Removed from queue") : QStringLiteral("Удалено из очереди"), 2000, false);
            co_return;
        }
    } else if (value == QLatin1String("delete_download")) {
        co_await OfflineManager::instance().deleteTrack(track.id);
        // Needs the view as well as the controller: if the menu's view closed during the deletion,
        // the file is still deleted but no note is shown. The queue note above asks only for the
        // controller.
        if (self && view)
            Q_EMIT snack(en ? QStringLiteral("Downloaded file deleted") : QStringLiteral("Скачанный файл удален с устройства"),
                         2000, false);
    } else if (value == QLatin1String("toggle_fav")) {
        // Takes the local path, like the desktop controls, and not the mirrored one.
        toggleLikeLocal(track);
    } else if (value == QLatin1String("toggle_dislike")) {
        PlayerBarServices::instance().toggleDislike(track, view);
    } else if (value == QLatin1String("add_playlist")) {
        NavigationService::instance().showAddToPlaylist(track);
    } else if (value == QLatin1String("open_artist")) {
        PlayerBarServices::instance().openArtist(track);
    } else if (value == QLatin1String("copy_info")) {
        PlayerBarServices::instance().copyTrack(track);
        if (self && view)
            Q_EMIT snack(en ? QStringLiteral("Track copied to clipboard") : QStringLiteral("Название трека скопировано"),
                         2000, false);
    }
}

void NowPlayingController::toggleLikeLocal(const Track& track) { FavoritesManager::instance().toggleLike(track); }

void NowPlayingController::toggleLikeMirrored(const Track& track) { PlayerBarServices::instance().toggleLike(track); }

// Starts the search and drops the task, which then runs on by itself. Callers that need to wait
// for the end can await fetchSimilarTask().
void NowPlayingController::fetchSimilar(const Track& track) { fetchSimilarTask(track); }

QCoro::Task<> NowPlayingController::fetchSimilarTask(Track track) {
    // One search at a time: a second call during a running search returns at once, without a note.
    // The flag is set before the first await, so no other call can slip in between.
    if (m_loadingSimilar) co_return;
    m_loadingSimilar = true;
    Q_EMIT loadingSimilarChanged();
    QPointer<NowPlayingController> self(this);
    const QString query = now_playing::similarQuery(track);
    QList<SoundCloudTrack> results;
    // Must exist before the search starts, as it is asked afterwards whether the network failed.
    // This catches a client that returns an empty list instead of throwing.
    const NetworkFailureWatch network;
    bool failed = false;
    try {
        // With neither an override nor a client in the tree, results stay empty and the outcome is
        // decided below like that of a search without hits.
        if (searchOverride()) {
            results = co_await searchOverride()(query, 15);
        } else if (ServiceTree* tree = ServiceTree::current()) {
            if (SoundCloudApi* sc = tree->get<SoundCloudApi>())
                results = co_await sc->searchTracks(query, 15);
        }
    } catch (const std::exception& e) {
        // Never only in the log: the button must not stay busy, and the user reads the failure.
        qDebug().noquote() << "[NowPlaying] similar tracks failed:" << e.what();
        // The exception is only noted here, so that a failed search also reaches the shared ending
        // that shows a note and clears the busy flag.
        failed = true;
    }
    // Everything below uses members, so a destroyed controller ends the task here, with no flag
    // left to reset.
    if (!self) co_return;
    const bool en = english();
    // The queue is read after the search, so tracks queued while it ran are taken into account.
    const TrackList toAdd = now_playing::similarToAppend(results, track, m_player ? m_player->queue() : TrackList{});
    // A failure counts only when nothing came back; results that did arrive are used even if a
    // request failed. If 15 results arrive and similarToAppend() keeps none, the user reads that
    // no similar tracks were found, not that the network failed.
    if (results.isEmpty() && (failed || network.failed())) {
        Q_EMIT snack(AppStrings::networkFailure(), 3000, false);
    } else if (toAdd.isEmpty()) {
        Q_EMIT snack(en ? QStringLiteral("No similar tracks found") : QStringLiteral("Похожие треки не найдены"), 2000, false);
    } else {
        if (m_player)
            for (const Track& t : toAdd) m_player->addToQueue(t);
        Q_EMIT snack(en ? QStringLiteral("Added %1 similar tracks to queue").arg(toAdd.size())
                        : QStringLiteral("Добавлено %1 похожих треков в очередь").arg(toAdd.size()),
                     3000, true);
    }
    // All three outcomes above meet here, which is what makes the button usable again. An early
    // return added between them would leave it busy.
    m_loadingSimilar = false;
    Q_EMIT loadingSimilarChanged();
}

}  // namespace sorvane

/*
 * Backs the player's popover sheets with objects that turn service state into variant rows and
 * ready-made text, and pass user actions back to the services. Data goes one way: an action calls
 * a service, the service emits its changed signal, and the controller forwards that signal or
 * rebuilds its rows, so actions seldom touch what is shown themselves. The language service is
 * wired to changed in the same way, because the texts are built at read time. The queue sheet
 * keeps a snapshot of its rows, while the equalizer and download sheets read their service on each
 * call. Comments are fetched by a coroutine that may finish after its sheet is gone or after a
 * newer load has begun.
 */
#include "player_sheet_controllers.h"

#include "core/web_clients/hitmo_api.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/player/audio_player_service.h"
#include "core/player/equalizer_service.h"
#include "core/player_ui/player_sheets.h"
#include "core/service_tree/service_tree.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/offline_manager.h"
#include "ui/theme/shell_language.h"

#include <QDebug>

namespace sorvane {

namespace ps = player_sheets;

namespace {
bool english() { return ShellLanguage::instance().isEn(); }

// Copies the string map into a QVariantMap, the form in which the headers can sit inside a row. An
// empty input gives an empty map.
QVariantMap headersOf(const QMap<QString, QString>& headers) {
    QVariantMap out;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) out.insert(it.key(), it.value());
    return out;
}
}  // namespace

// ---- layout

QVariantMap PlayerSheetLayout::equalizer(double width, double height) const {
    // The placement rules live in player_sheets; this and downloadQueue() only give the result
    // string keys, so a renamed key has to be renamed in the views too.
    const auto p = ps::equalizerPlacement(width, height);
    return {{QStringLiteral("right"), p.right},
            {QStringLiteral("bottom"), p.bottom},
            {QStringLiteral("maxWidth"), p.maxWidth},
            {QStringLiteral("maxHeight"), p.maxHeight}};
}

QVariantMap PlayerSheetLayout::downloadQueue(double width, double height) const {
    const auto p = ps::downloadQueuePlacement(width, height);
    return {{QStringLiteral("topRight"), p.topRight}, {QStringLiteral("top"), p.top},
            {QStringLiteral("right"), p.right},       {QStringLiteral("bottom"), p.bottom},
            {QStringLiteral("maxWidth"), p.maxWidth}, {QStringLiteral("maxHeight"), p.maxHeight}};
}

bool PlayerSheetLayout::commentsAsSideSheet(double width) const { return ps::commentsAsSideSheet(width); }

// ---- queue

QueueSheetController::QueueSheetController(QObject* parent) : QObject(parent) {
    // The rows hold no translated text, so a language switch needs just a new read of countText
    // and no rebuild.
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &QueueSheetController::changed);
    // The liked and disliked flags are baked into the rows, so a change in the favorites has to
    // rebuild them or the marks would go stale.
    connect(&FavoritesManager::instance(), &FavoritesManager::changed, this, &QueueSheetController::rebuild);
}

// Swaps the watched player and refills the rows at once instead of waiting for the new player's
// first notification. Null is accepted and leaves an empty list.
void QueueSheetController::setPlayer(AudioPlayerService* player) {
    if (player == m_player) return;
    // Without this the previous player would keep triggering rebuilds. On the first call the
    // stored connection is empty and disconnecting it does nothing.
    disconnect(m_playerConnection);
    m_player = player;
    if (m_player) m_playerConnection = connect(m_player, &AudioPlayerService::changed, this, &QueueSheetController::rebuild);
    Q_EMIT playerChanged();
    rebuild();
}

// Gives -1 when there is no player. m_player is a QPointer, so it also turns null by itself once
// the player object is destroyed.
int QueueSheetController::currentIndex() const { return m_player ? m_player->currentIndex() : -1; }
bool QueueSheetController::isPlaying() const { return m_player && m_player->isPlaying(); }
QString QueueSheetController::countText() const { return ps::queueCountText(count(), english()); }

// Makes a full new snapshot of the player's queue. The other methods take count() and the tracks
// from this snapshot, so a row index means a position in the queue as it was at the last rebuild.
void QueueSheetController::rebuild() {
    QVariantList rows;
    if (m_player) {
        // The list is held in a local so that the references taken in the loop stay valid for the
        // whole pass.
        const TrackList queue = m_player->queue();
        const int current = m_player->currentIndex();
        const FavoritesManager& favorites = FavoritesManager::instance();
        for (int i = 0; i < queue.size(); ++i) {
            const Track& t = queue[i];
            // Request headers are attached to rows of this source; rows from other sources carry
            // an empty map.
            const bool hitmo = t.source == TrackSource::hitmo;
            rows.append(QVariantMap{
                {QStringLiteral("id"), t.id},
                {QStringLiteral("title"), t.title},
                {QStringLiteral("artist"), t.artist},
                {QStringLiteral("artworkUrl"), t.artworkUrl},
                {QStringLiteral("localArtworkPath"), t.extra.value(QStringLiteral("localArtworkPath")).toString()},
                {QStringLiteral("hasLocalArtwork"), t.extra.contains(QStringLiteral("localArtworkPath"))},
                {QStringLiteral("headers"), hitmo ? headersOf(HitmoApi::requestHeaders()) : QVariantMap()},
                {QStringLiteral("current"), i == current},
                {QStringLiteral("liked"), favorites.isLiked(t.id)},
                {QStringLiteral("disliked"), favorites.isDisliked(t.id)},
                {QStringLiteral("track"), QVariant::fromValue(t)},
            });
        }
    }
    // Stored before the signal, since directly connected listeners read rows and count while
    // changed is being emitted.
    m_rows = rows;
    Q_EMIT changed();
}

// With row 2 current, tap(2) toggles playback, while tap(4) starts queue[4] and hands over the
// same list with index 4. An index outside the rows is ignored.
void QueueSheetController::tap(int index) {
    // The player is tested apart from the range because m_rows can still hold entries after the
    // player object has gone.
    if (!m_player || index < 0 || index >= count()) return;
    if (index == m_player->currentIndex()) {
        m_player->playOrPause();
        return;
    }
    const TrackList queue = m_player->queue();
    PlayOptions options;
    options.queue = queue;
    options.index = index;
    m_player->playTrack(queue[index], options);
}

void QueueSheetController::remove(int index) {
    if (m_player && index >= 0 && index < count()) m_player->removeFromQueue(index);
}

// Lets queueDropTarget turn the drop position into a target index; a negative answer means there
// is nothing to move. True tells the caller that a reorder was sent to the player.
bool QueueSheetController::move(int from, int to) {
    if (!m_player) return false;
    const int target = ps::queueDropTarget(from, to, count());
    if (target < 0) return false;
    m_player->reorderQueue(from, target);
    return true;
}

// Needs no player: the track comes out of the row, and the favorites' changed signal then rebuilds
// the rows with the new mark.
void QueueSheetController::toggleLike(int index) {
    if (index < 0 || index >= count()) return;
    // Kept locally only: the queue does not mirror likes to the track's service.
    FavoritesManager::instance().toggleLike(m_rows[index].toMap().value(QStringLiteral("track")).value<Track>());
}

QString QueueSheetController::dislike(int index) {
    if (!m_player || index < 0 || index >= count()) return {};
    // A copy taken before the call below, because the player may notify during it and rebuild()
    // would then replace m_rows, while the title is still needed for the message.
    const Track t = m_rows[index].toMap().value(QStringLiteral("track")).value<Track>();
    m_player->dislikeTrackFromQueue(index, t);
    const QString quoted = QLatin1Char('"') + t.title + QLatin1Char('"');
    return english() ? QStringLiteral("Disliked ") + quoted + QStringLiteral(". Recommendation algorithm updated.")
                     : QStringLiteral("Трек ") + quoted + QStringLiteral(" скрыт. Волна больше не будет его рекомендовать.");
}

QString QueueSheetController::shuffle() {
    if (m_player) m_player->shuffleQueue();
    return english() ? QStringLiteral("Queue shuffled") : QStringLiteral("Очередь перемешана");
}

void QueueSheetController::clear() {
    if (m_player) m_player->clearQueue();
}

// Pulls the Track variants back out of the rows, in queue order, so the result matches what the
// sheet shows and not a fresh read of the player.
QVariantList QueueSheetController::tracks() const {
    QVariantList out;
    for (const QVariant& row : m_rows) out.append(row.toMap().value(QStringLiteral("track")));
    return out;
}

// ---- speed and sleep timer

SpeedSheetController::SpeedSheetController(QObject* parent) : QObject(parent) {
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &SpeedSheetController::changed);
}

// The repeated action captures this, so a hold still in progress is ended before the object goes
// away.
SpeedSheetController::~SpeedSheetController() { m_repeater.release(); }

void SpeedSheetController::setPlayer(AudioPlayerService* player) {
    if (player == m_player) return;
    disconnect(m_playerConnection);
    m_player = player;
    // Every notification of the player, so the remaining time follows its one-second check.
    if (m_player) m_playerConnection = connect(m_player, &AudioPlayerService::changed, this, &SpeedSheetController::changed);
    // Both signals are needed: the player property listens to playerChanged, while rate, tempo and
    // timer texts listen to changed.
    Q_EMIT playerChanged();
    Q_EMIT changed();
}

void SpeedSheetController::setTab(int tab) {
    // Anything but 1 becomes 0 before the comparison, so setTab(7) while tab 0 is open changes
    // nothing and emits nothing.
    tab = tab == 1 ? 1 : 0;
    if (tab == m_tab) return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

// Without a player the rate reads as 1.0, which bpm(), rateText() and the preset highlighting then
// use as well.
double SpeedSheetController::rate() const { return m_player ? m_player->playbackRate() : 1.0; }
int SpeedSheetController::bpm() const { return ps::bpmFor(rate()); }
QString SpeedSheetController::rateText() const { return ps::rateText(rate()); }
// Covers both kinds of timer, the one with a duration and the one that waits for the end of the
// track.
bool SpeedSheetController::timerActive() const {
    return m_player && (m_player->hasSleepTimer() || m_player->stopAtEndOfTrack());
}
bool SpeedSheetController::stopAtEndOfTrack() const { return m_player && m_player->stopAtEndOfTrack(); }
QString SpeedSheetController::remainingText() const {
    // No player and no remaining time both come down to 0 ms, so the wording for an idle timer is
    // left to sleepRemainingText.
    return ps::sleepRemainingText(m_player ? m_player->sleepTimerRemainingMs().value_or(0) : 0);
}

QVariantList SpeedSheetController::presets() const {
    QVariantList out;
    // Read once so that all presets are compared with the same rate.
    const double r = rate();
    for (const ps::SpeedPreset& p : ps::speedPresets())
        out.append(QVariantMap{{QStringLiteral("name"), p.name},
                               {QStringLiteral("caption"), p.caption},
                               {QStringLiteral("rate"), p.rate},
                               {QStringLiteral("highlighted"), ps::presetHighlighted(r, p.rate)}});
    return out;
}

bool SpeedSheetController::canStepBpm(int direction) const { return ps::bpmStepAllowed(bpm(), direction); }
bool SpeedSheetController::canStepMinutes(int direction) const { return ps::minutesStepAllowed(m_minutes, direction); }

// Moves the tempo by one from the value derived from the current rate: at 100, direction -1 sends
// 99 and direction 1 sends 101. The limit is tested on each call because a held button calls this
// again and again, and the check in pressStep covers just the start of the hold.
void SpeedSheetController::stepBpm(int direction) {
    const int now = bpm();
    if (m_player && ps::bpmStepAllowed(now, direction)) m_player->setBpm(now + (direction < 0 ? -1 : 1));
}

// Changes the sheet's own minutes and leaves a running timer alone; the player hears of a duration
// through startSleepTimer. The limit is tested again here for the same reason as in stepBpm.
void SpeedSheetController::stepMinutes(int direction) {
    if (!ps::minutesStepAllowed(m_minutes, direction)) return;
    m_minutes += direction < 0 ? -ps::kSleepMinutesStep : ps::kSleepMinutesStep;
    Q_EMIT customMinutesChanged();
}

// Any kind other than "bpm" is taken as minutes. A press in a direction that is already at its
// limit starts no hold.
void SpeedSheetController::pressStep(const QString& kind, int direction) {
    const bool tempo = kind == QLatin1String("bpm");
    if (tempo ? !canStepBpm(direction) : !canStepMinutes(direction)) return;
    // The flag and the direction are captured by value, since the kind reference may be dead by
    // the time a later repeat runs.
    m_repeater.press([this, tempo, direction] {
        if (tempo) stepBpm(direction);
        else stepMinutes(direction);
    });
}

void SpeedSheetController::releaseStep() { m_repeater.release(); }

void SpeedSheetController::resetMinutes() {
    // Comes before the early return and the assignment: a hold left running would go on stepping
    // the minutes away from 20 after the reset.
    m_repeater.release();
    if (m_minutes == 20) return;
    m_minutes = 20;
    Q_EMIT customMinutesChanged();
}

void SpeedSheetController::setBpm(double value) {
    // Out-of-range input is pulled to the nearest limit and not rejected. The casts give
    // std::clamp the single type it requires.
    if (m_player) m_player->setBpm(std::clamp(value, double(ps::kMinBpm), double(ps::kMaxBpm)));
}

void SpeedSheetController::applyPreset(double presetRate) {
    if (m_player) m_player->setPlaybackRate(presetRate);
}

void SpeedSheetController::rememberRate() {
    // Sends the rate already in use, this time with the second argument set to true; applyPreset
    // leaves that argument at its default.
    if (m_player) m_player->setPlaybackRate(rate(), true);
}

void SpeedSheetController::startSleepTimer(int minutes) {
    // Converts minutes to milliseconds, so 20 becomes 1,200,000. Widening before the
    // multiplication matters, as a 32-bit product would overflow from 35,792 minutes on.
    if (m_player) m_player->startSleepTimer(qint64(minutes) * 60 * 1000);
}

void SpeedSheetController::startAtEndOfTrack() {
    if (m_player) m_player->startSleepTimerAtEndOfTrack();
}

void SpeedSheetController::cancelSleepTimer() {
    if (m_player) m_player->cancelSleepTimer();
}

// ---- equalizer

EqualizerSheetController::EqualizerSheetController(QObject* parent)
    : EqualizerSheetController(&EqualizerService::instance(), parent) {}

// The service is borrowed: it must not be null and must outlive this controller, because the
// getters and setters use the pointer without a check.
EqualizerSheetController::EqualizerSheetController(EqualizerService* service, QObject* parent)
    : QObject(parent), m_service(service) {
    connect(m_service, &EqualizerService::changed, this, &EqualizerSheetController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &EqualizerSheetController::changed);
}

bool EqualizerSheetController::enabled() const { return m_service->enabled(); }

QVariantList EqualizerSheetController::bands() const {
    QVariantList out;
    for (double g : m_service->bands()) out.append(g);
    return out;
}

QVariantList EqualizerSheetController::bandRows() const {
    QVariantList out;
    // Gains and frequencies are paired by position, so the service must not report more bands than
    // kFrequencies has entries.
    const QList<double> gains = m_service->bands();
    for (int i = 0; i < gains.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("gain"), gains[i]},
                               {QStringLiteral("label"), ps::gainLabel(gains[i])},
                               {QStringLiteral("standsOut"), ps::gainStandsOut(gains[i])},
                               {QStringLiteral("frequency"), EqualizerService::formatFrequency(EqualizerService::kFrequencies[i])}});
    return out;
}

QVariantList EqualizerSheetController::presets() const {
    QVariantList out;
    const bool en = english();
    // The stored name is the identity and is what gets compared; the localized one is for display,
    // so the highlight does not depend on the language.
    const QString current = m_service->currentPreset();
    for (const EqualizerPreset& p : EqualizerPreset::presets())
        out.append(QVariantMap{{QStringLiteral("name"), p.name},
                               {QStringLiteral("shownName"), ps::localizePresetName(p.name, en)},
                               {QStringLiteral("highlighted"), p.name == current}});
    return out;
}

double EqualizerSheetController::bassBoost() const { return m_service->bassBoost(); }
double EqualizerSheetController::reverb() const { return m_service->reverb(); }
QString EqualizerSheetController::bassBoostText() const { return ps::percentLabel(m_service->bassBoost()); }
QString EqualizerSheetController::reverbText() const { return ps::percentLabel(m_service->reverb()); }

void EqualizerSheetController::setEnabled(bool on) { m_service->setEnabled(on); }

// The index refers to the same list, in the same order, that presets() walks, so a row number from
// the view can be passed straight in. Other values are ignored.
void EqualizerSheetController::applyPreset(int index) {
    const auto& presets = EqualizerPreset::presets();
    if (index >= 0 && index < presets.size()) m_service->applyPreset(presets[index]);
}

// This and the setters below emit nothing themselves; the shown values refresh when the service
// emits changed.
void EqualizerSheetController::setBand(int index, double gain) { m_service->setBand(index, gain); }
void EqualizerSheetController::setBassBoost(double level) { m_service->setBassBoost(level); }
void EqualizerSheetController::setReverb(double level) { m_service->setReverb(level); }
void EqualizerSheetController::reset() { m_service->reset(); }

// ---- comments

namespace {
// One loader shared by all comment sheets in the process, created on first use. While it is empty,
// runLoad takes the client from the service tree, so setting an empty loader restores that path.
CommentsSheetController::Loader& loaderOverride() {
    static CommentsSheetController::Loader loader;
    return loader;
}
}  // namespace

CommentsSheetController::CommentsSheetController(QObject* parent) : QObject(parent) {}

// The flag is shared with any load still waiting, which sees false when it resumes and leaves
// without touching this object.
CommentsSheetController::~CommentsSheetController() { *m_alive = false; }

void CommentsSheetController::setLoaderOverride(Loader loader) { loaderOverride() = std::move(loader); }

bool CommentsSheetController::offersComments(const Track& track) { return track.source == TrackSource::soundCloud; }

// A value that holds no Track is ignored and does not use up the single assignment. Setting the
// track starts no request; load() has to be called afterwards, since it reads m_track.
void CommentsSheetController::setTrackVariant(const QVariant& track) {
    if (!track.canConvert<Track>()) return;
    // The sheet keeps the track it was opened with.
    if (m_hasTrack) return;
    m_track = track.value<Track>();
    m_hasTrack = true;
    Q_EMIT trackChanged();
}

QList<SoundCloudComment> CommentsSheetController::sortedComments() const {
    // Sorts on each call and leaves m_comments in the order it arrived, which lets toggleOrder
    // switch back and forth without another request.
    return ps::sortComments(m_comments, m_byTimestamp);
}

QVariantList CommentsSheetController::comments() const {
    QVariantList out;
    // Taken once so that the ages of all rows are measured from the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const SoundCloudComment& c : sortedComments()) {
        const QString author = c.user ? c.user->username : QStringLiteral("SoundCloud User");
        out.append(QVariantMap{
            {QStringLiteral("author"), author},
            {QStringLiteral("letter"), ps::avatarLetter(author)},
            {QStringLiteral("avatarUrl"), c.user ? c.user->avatarUrl : QString()},
            {QStringLiteral("body"), c.body},
            {QStringLiteral("timestamp"), c.timestamp.value_or(0)},
            {QStringLiteral("timestampText"), c.formattedTimestampText()},
            {QStringLiteral("timeAgo"), c.timeAgo(now)},
        });
    }
    return out;
}

// The returned task is dropped: the coroutine runs on by itself and reports through changed, so
// failures have to be handled inside runLoad.
void CommentsSheetController::load() { runLoad(); }

QCoro::Task<> CommentsSheetController::runLoad() {
    // Numbers the loads so that the latest one wins. If a second load starts while the first
    // waits, the first resumes holding 1, finds 2 and drops its answer, and the loading state
    // stays on until the second is done.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    // A copy kept in the coroutine's own frame, so the flag can still be read once the controller
    // has been destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        QList<SoundCloudComment> answer;
        // For tracks of other sources nothing is requested: the answer stays empty and the load
        // ends normally with no comments and no error.
        if (offersComments(m_track)) {
            if (const Loader& loader = loaderOverride()) {
                answer = co_await loader(m_track.numericId());
            } else {
                ServiceTree* tree = ServiceTree::current();
                SoundCloudApi* api = tree ? tree->get<SoundCloudApi>() : nullptr;
                // Thrown so that a missing client ends in the same error handling as a failed
                // request.
                if (!api) throw std::runtime_error("no SoundCloud client");
                answer = co_await api->getTrackComments(m_track.numericId());
            }
        }
        // The order of the two tests matters. m_generation is a member and may be read only after
        // the flag has shown that the object still exists.
        if (!*alive || generation != m_generation) co_return;
        m_comments = answer;
        m_loading = false;
        Q_EMIT changed();
    } catch (const std::exception& e) {
        // The same guard as on success, so a late failure of an outdated load cannot put an error
        // over a newer result. Comments loaded earlier stay in place when a load fails.
        if (!*alive || generation != m_generation) co_return;
        qDebug().noquote() << QStringLiteral("[SoundCloudComments] Load failed: ") + QString::fromUtf8(e.what());
        m_loading = false;
        m_error = QStringLiteral("Не удалось загрузить комментарии");
        Q_EMIT changed();
    }
}

void CommentsSheetController::toggleOrder() {
    m_byTimestamp = !m_byTimestamp;
    Q_EMIT changed();
}

// Prefers the service tree's player and falls back to the process-wide instance. Zero and negative
// positions are ignored.
void CommentsSheetController::seek(qint64 positionMs) {
    AudioPlayerService* player = nullptr;
    if (ServiceTree* tree = ServiceTree::current()) player = tree->get<AudioPlayerService>();
    if (!player) player = AudioPlayerService::instance();
    if (player && positionMs > 0) player->seek(positionMs);
}

// ---- download queue

DownloadQueueSheetController::DownloadQueueSheetController(QObject* parent)
    : DownloadQueueSheetController(&OfflineManager::instance(), nullptr, parent) {}

// Store and player are both borrowed. The store must be valid, whereas a null player means that
// player() looks one up when it is needed.
DownloadQueueSheetController::DownloadQueueSheetController(OfflineManager* store, AudioPlayerService* player,
                                                           QObject* parent)
    : QObject(parent), m_store(store), m_player(player) {
    connect(m_store, &OfflineManager::changed, this, &DownloadQueueSheetController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &DownloadQueueSheetController::changed);
}

// Resolved at each call and not cached, so a player that appears or is replaced after the sheet
// was opened is still found. The one passed to the constructor comes first, and the result can be
// null.
AudioPlayerService* DownloadQueueSheetController::player() const {
    if (m_player) return m_player;
    if (ServiceTree* tree = ServiceTree::current())
        if (auto* p = tree->get<AudioPlayerService>()) return p;
    return AudioPlayerService::instance();
}

QString DownloadQueueSheetController::statusName(int status) {
    switch (static_cast<DownloadTaskStatus>(status)) {
    case DownloadTaskStatus::queued: return QStringLiteral("queued");
    case DownloadTaskStatus::downloading: return QStringLiteral("downloading");
    case DownloadTaskStatus::completed: return QStringLiteral("completed");
    case DownloadTaskStatus::failed: return QStringLiteral("failed");
    // Leaves the switch to share the final return, so a number that matches no status also reads
    // as "cancelled".
    case DownloadTaskStatus::cancelled: break;
    }
    return QStringLiteral("cancelled");
}

QVariantList DownloadQueueSheetController::rows() const {
    QVariantList out;
    const bool en = english();
    for (const DownloadTask& task : m_store->queue()) {
        const Track& t = task.track;
        QString line;
        switch (task.status) {
        case DownloadTaskStatus::downloading: line = ps::downloadPercent(task.progress); break;
        case DownloadTaskStatus::queued: line = en ? QStringLiteral("Queued...") : QStringLiteral("В очереди..."); break;
        case DownloadTaskStatus::failed:
            // The store's own message wins; the general text fills in when it gave none. Completed
            // and cancelled tasks keep an empty status text.
            line = task.error.isEmpty() ? QStringLiteral("Ошибка скачивания") : task.error;
            break;
        default: break;
        }
        // While it runs the store's own progress is the fresher one.
        const double progress = task.status == DownloadTaskStatus::downloading
                                    ? m_store->getDownloadProgress(task.trackId) : task.progress;
        // For a running task both the number and the percent text come from the progress value
        // just chosen, so the bar and its label agree.
        out.append(QVariantMap{
            {QStringLiteral("trackId"), task.trackId},
            {QStringLiteral("title"), t.title},
            {QStringLiteral("artist"), t.user().username},
            {QStringLiteral("artworkUrl"), t.artworkUrl},
            {QStringLiteral("source"), static_cast<int>(t.source)},
            {QStringLiteral("status"), statusName(static_cast<int>(task.status))},
            {QStringLiteral("progress"), progress},
            {QStringLiteral("statusText"),
             task.status == DownloadTaskStatus::downloading ? ps::downloadPercent(progress) : line},
        });
    }
    return out;
}

// Counts waiting and running tasks: two queued, one downloading and three completed give 3.
int DownloadQueueSheetController::activeCount() const {
    int n = 0;
    for (const DownloadTask& task : m_store->queue())
        if (task.status == DownloadTaskStatus::queued || task.status == DownloadTaskStatus::downloading) ++n;
    return n;
}

QString DownloadQueueSheetController::subtitle() const { return ps::downloadSubtitle(activeCount(), english()); }
QString DownloadQueueSheetController::footer() const {
    return ps::downloadFooter(m_store->downloadedCount(), m_store->totalBytes(), english());
}

QString DownloadQueueSheetController::stopAll() {
    // The store returns how many downloads it stopped, and that number goes into the message. The
    // rows follow through its changed signal.
    const int n = m_store->cancelAllDownloads();
    return english() ? QStringLiteral("Downloads stopped: ") + QString::number(n)
                     : QStringLiteral("Остановлено загрузок: ") + QString::number(n);
}

QString DownloadQueueSheetController::clearFinished() {
    const int n = m_store->clearFinishedTasks();
    return english() ? QStringLiteral("Entries cleared: ") + QString::number(n)
                     : QStringLiteral("Убрано записей: ") + QString::number(n);
}

void DownloadQueueSheetController::cancel(const QString& trackId) { m_store->cancelTask(trackId); }

// Plays the first task with this id and does nothing if there is none. Unlike a tap in the queue
// sheet, it passes the track alone, without a queue or an index.
void DownloadQueueSheetController::play(const QString& trackId) {
    for (const DownloadTask& task : m_store->queue()) {
        if (task.trackId != trackId) continue;
        if (AudioPlayerService* p = player()) p->playTrack(task.track);
        return;
    }
}

void DownloadQueueSheetController::retry(const QString& trackId) { m_store->retryTask(trackId); }

}  // namespace sorvane

/*
 * Keeps the player supplied with recommended tracks and teaches a profile from what is heard,
 * skipped or disliked. A start hands the player a first batch, and top-ups append more; batches
 * come from the Yandex stream or from the recommender, which also steps in when the stream has
 * nothing new. Starts, stops and settings changes raise m_generation, and work that resumes after
 * an await gives up when its number is stale. The shared m_alive flag tells such work whether the
 * controller still exists, so it has to be tested before any member is read.
 */
#include "wave_controller.h"

#include "core/catalog_clients/yandex_music_api.h"
#include "core/experimental_features/experimental_features.h"
#include "core/platform/settings_store.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/like_sync_clients.h"

#include <QCoroSignal>
#include <QDebug>
#include <QRandomGenerator>

#include <algorithm>

namespace sorvane {
namespace {

// A play left within this time counts as a skip in the profile.
constexpr qint64 kSkipWithinMs = 30000;
// Longest wait for another top-up to finish. Running out of it is no error: the waiter looks at
// the state again and decides.
constexpr int kFillWaitMs = 30000;

// The chips of the own engine, in their fixed order; all of them on by default.
const QList<TrackSource> kWaveSourceOrder{TrackSource::soundCloud, TrackSource::yandex, TrackSource::youtube,
                                          TrackSource::spotify};

// The Yandex client as the liked-tracks store mirrors a dislike through it.
class YandexDislikeSync : public YandexLikeSync {
public:
    explicit YandexDislikeSync(YandexMusicApi* api) : m_api(api) {}
    QCoro::Task<bool> setTrackLiked(const QString& trackId, bool liked) override {
        // The QPointer turns null when the client is deleted, and the answer is then false without
        // a request.
        if (!m_api) co_return false;
        co_return liked ? co_await m_api->likeTrack(trackId) : co_await m_api->unlikeTrack(trackId);
    }
    QCoro::Task<bool> setTrackDisliked(const QString& trackId, bool disliked) override {
        if (!m_api) co_return false;
        co_return disliked ? co_await m_api->dislikeTrack(trackId) : co_await m_api->undislikeTrack(trackId);
    }

private:
    QPointer<YandexMusicApi> m_api;
};

// Gives the dislike hook a finished task to return when the controller no longer exists.
QCoro::Task<> nothingToDo() { co_return; }

// Known sources come first in chip order, others follow in the order given, each once: {spotify,
// hitmo, yandex} becomes {yandex, spotify, hitmo}.
QList<TrackSource> ordered(const QList<TrackSource>& sources) {
    QList<TrackSource> out;
    for (TrackSource s : kWaveSourceOrder)
        if (sources.contains(s)) out.append(s);
    for (TrackSource s : sources)
        if (!out.contains(s)) out.append(s);
    return out;
}

}  // namespace

// saveSettings() stores this text and loadSettings() compares it with "sorvane", so a changed name
// would make saved choices read as the Yandex engine.
QString WaveController::engineName(WaveEngine engine) {
    return engine == WaveEngine::yandex ? QStringLiteral("yandex") : QStringLiteral("sorvane");
}

// The recommender is built from m_catalog because the parameter has been moved from by then. This
// needs m_catalog to be declared before m_recommender in the class.
WaveController::WaveController(std::shared_ptr<WaveCatalog> catalog, YandexMusicApi* yandex, QObject* parent)
    : ObservableService(parent), m_catalog(std::move(catalog)), m_yandex(yandex), m_recommender(m_catalog, &m_profile) {
    loadSettings();
    m_profile.load();
}

WaveController::~WaveController() {
    *m_alive = false;
    // The flag is cleared first, so pending coroutines, which hold their own copy of the pointer,
    // can see that the controller is gone. Detaching then takes the hooks out of the player, which
    // does not own the object behind them.
    detach();
}

// Attaching again swaps players: the old one loses its hooks and connection first. A null player
// only detaches.
void WaveController::attach(AudioPlayerService* player) {
    detach();
    m_player = player;
    if (!player) return;
    // The controller is owned by whoever made it; the player only borrows it.
    player->setWaveHooks(std::shared_ptr<WaveHooks>(static_cast<WaveHooks*>(this), [](WaveHooks*) {}));
    // The lambda returns the task instead of awaiting it, so it is no coroutine itself and its
    // capture need not outlive the call.
    player->setDislikeHook([self = QPointer<WaveController>(this)](Track track) -> QCoro::Task<> {
        return self ? self->dislike(std::move(track)) : nothingToDo();
    });
    // Every track heard to its end teaches the profile, in the wave or not: it is the listening history.
    m_completedConnection = connect(player, &AudioPlayerService::trackCompleted, this, [this](const Track& track) {
        // Marks the play as finished for the next trackPlayed(), which would otherwise count a
        // track shorter than 30 s as a skip.
        if (m_lastWaveTrack && m_lastWaveTrack->id == track.id) m_lastCompleted = true;
        m_profile.recordCompletion(track);
        m_profile.save();
    });
    player->setWaveState(player->isWaveMode(), m_engine, m_mode);
}

void WaveController::detach() {
    if (m_player) {
        m_player->setWaveHooks(nullptr);
        m_player->setDislikeHook({});
    }
    disconnect(m_completedConnection);
    m_player = nullptr;
}

void WaveController::setStores(FavoritesManager* favorites, FavoriteArtistsManager* artists) {
    m_favorites = favorites;
    m_recommender.setStores(favorites, artists);
}

void WaveController::setYandex(YandexMusicApi* yandex) { m_yandex = yandex; }

FavoritesManager& WaveController::favorites() const { return m_favorites ? *m_favorites : FavoritesManager::instance(); }

// ---------------------------------------------------------------- settings

void WaveController::loadSettings() {
    const SettingsStore& settings = SettingsStore::instance();
    // Any stored text other than "sorvane" selects the Yandex engine; with nothing stored the
    // member keeps its value.
    if (auto engine = settings.getString(settings.keyWithLegacyFallback(QString::fromLatin1(kEngineKey))))
        m_engine = *engine == QLatin1String("sorvane") ? WaveEngine::sorvane : WaveEngine::yandex;
    if (auto mode = settings.getString(settings.keyWithLegacyFallback(QString::fromLatin1(kModeKey))); mode && !mode->isEmpty())
        m_mode = *mode;
    m_sources.clear();
    if (auto names = settings.getStringList(settings.keyWithLegacyFallback(QString::fromLatin1(kSourcesKey)))) {
        for (const QString& name : *names)
            if (auto source = TrackSourceExtension::fromName(name); source && !m_sources.contains(*source))
                m_sources.append(*source);
    }
    // With no usable name stored all sources are on, so the list is not left empty.
    // toggleWaveSource() keeps to the same rule by refusing to remove the last one.
    if (m_sources.isEmpty()) m_sources = kWaveSourceOrder;
    m_sources = ordered(m_sources);
}

void WaveController::saveSettings() const {
    SettingsStore& settings = SettingsStore::instance();
    settings.setString(QString::fromLatin1(kEngineKey), engineName(m_engine));
    settings.setString(QString::fromLatin1(kModeKey), m_mode);
    QStringList names;
    for (TrackSource s : m_sources) names.append(TrackSourceExtension::name(s));
    settings.setStringList(QString::fromLatin1(kSourcesKey), names);
}

// The player carries wave mode, engine and mode for its readers and notifies them.
void WaveController::publish() {
    if (m_player) m_player->setWaveState(m_player->isWaveMode(), m_engine, m_mode);
    Q_EMIT changed();
}

// The filter works on reading and leaves m_sources alone, so a source that is barred now returns
// with its setting once it is allowed. The result may be empty.
QList<TrackSource> WaveController::waveSources() const {
    QList<TrackSource> allowed;
    for (TrackSource s : m_sources)
        if (ExperimentalFeatures::allowsSource(s)) allowed.append(s);
    return allowed;
}

// ---------------------------------------------------------------- played set and filters

void WaveController::markPlayed(const Track& track) {
    // A match on any one of the three keys rules a track out later, so they are stored together.
    m_played.insert(track.id);
    m_played.insert(WaveProfile::trackKey(track));
    m_played.insert(WaveProfile::familyKey(track));
}

// The played set is matched by three keys, the queue only by id and trackKey: a track that shares
// just its familyKey with a queued one still passes.
bool WaveController::isPlayedOrQueued(const Track& track, bool includeQueue) const {
    if (m_played.contains(track.id) || m_played.contains(WaveProfile::trackKey(track)) ||
        m_played.contains(WaveProfile::familyKey(track)))
        return true;
    if (!includeQueue || !m_player) return false;
    const QString key = WaveProfile::trackKey(track);
    const TrackList queue = m_player->queue();
    return std::any_of(queue.begin(), queue.end(), [&](const Track& q) {
        return q.id == track.id || WaveProfile::trackKey(q) == key;
    });
}

// Either record is enough: the liked-tracks store knows the id, the profile judges the whole
// track.
bool WaveController::isDisliked(const Track& track) const {
    return favorites().isDisliked(track.id) || m_profile.isDisliked(track);
}

// Keeps the order of the input. Of several tracks with the same trackKey the first one that passes
// the filters stays.
QList<Track> WaveController::fresh(const QList<Track>& tracks, bool includeQueue) const {
    QList<Track> out;
    QSet<QString> keys;
    for (const Track& t : tracks) {
        if (t.id.isEmpty() || isDisliked(t) || isPlayedOrQueued(t, includeQueue)) continue;
        const QString key = WaveProfile::trackKey(t);
        if (keys.contains(key)) continue;
        keys.insert(key);
        out.append(t);
    }
    return out;
}

// The caller's seed comes first, then the current track, then a random liked one. Without any of
// them the result is empty and the own engine cannot start.
std::optional<Track> WaveController::pickSeed(const std::optional<Track>& seed) const {
    if (seed) return seed;
    if (m_player && m_player->currentTrack()) return m_player->currentTrack();
    const QList<Track> likes = favorites().favorites();
    if (likes.isEmpty()) return std::nullopt;
    return likes[QRandomGenerator::global()->bounded(static_cast<int>(likes.size()))];
}

// ---------------------------------------------------------------- batches

QCoro::Task<QList<Track>> WaveController::ownBatch(std::optional<Track> seed, bool includeQueue) {
    WaveRequest request;
    request.seed = std::move(seed);
    request.mode = m_mode;
    request.sources = waveSources();
    request.count = kBatchSize;
    // The recommender calls this while it works, so the flag is tested before the controller's
    // members are touched.
    request.isExcluded = [this, alive = m_alive, includeQueue](const Track& t) {
        return *alive && isPlayedOrQueued(t, includeQueue);
    };
    co_return co_await m_recommender.recommend(std::move(request));
}

QCoro::Task<QList<Track>> WaveController::nextBatch(std::optional<Track> seed, QString lastYandexId) {
    const auto alive = m_alive;
    if (m_engine == WaveEngine::yandex && m_yandex) {
        const QList<Track> stream = co_await m_yandex->getMyWaveTracks(lastYandexId);
        // The controller may have been destroyed during the request, and fresh() reads its
        // members.
        if (!*alive) co_return {};
        const QList<Track> tracks = fresh(stream, true);
        if (!tracks.isEmpty()) co_return tracks;
        qDebug().noquote() << "[WaveController] The personal stream gave no new tracks; asking the own engine";
    }
    co_return co_await ownBatch(std::move(seed), true);
}

// ---------------------------------------------------------------- operations

QCoro::Task<> WaveController::startMyWave(WaveEngine engine, std::optional<Track> seed) {
    if (!m_player) co_return;
    const auto alive = m_alive;
    // Starting again inside a running wave skips this, so tracks already heard in it stay
    // excluded.
    if (!m_player->isWaveMode()) forgetPlayed();
    m_engine = engine;
    // The new number makes any earlier start, refill or top-up that is still waiting for an answer
    // give up when it resumes.
    const quint64 generation = ++m_generation;
    m_player->setWaveState(true, m_engine, m_mode);
    saveSettings();
    Q_EMIT changed();

    // Tested after each request. It turns false when the controller or player is gone, the wave
    // was stopped, or a newer start or settings change has taken over; the alive flag has to come
    // first, since the rest reads members.
    const auto current = [&] { return *alive && m_player && generation == m_generation && m_player->isWaveMode(); };
    if (engine == WaveEngine::yandex) {
        QString error;
        if (!m_yandex) {
            error = QStringLiteral("no Yandex Music client");
        } else {
            const QList<Track> stream = co_await m_yandex->getMyWaveTracks();
            if (!current()) co_return;
            // The queue is not consulted, because this batch becomes the new queue.
            const QList<Track> tracks = fresh(stream, false);
            if (!tracks.isEmpty()) {
                PlayOptions options;
                options.queue = tracks;
                options.index = 0;
                options.fromWave = true;
                co_await m_player->playTrack(tracks.first(), std::move(options));
                co_return;
            }
            error = stream.isEmpty() ? QStringLiteral("the personal stream returned no tracks")
                                     : QStringLiteral("the personal stream returned no new tracks");
        }
        qDebug().noquote() << "[AudioPlayerService] startMyWave Yandex error: " + error;
    }
    // A Yandex start that brought nothing arrives here too. m_engine stays as chosen, so later
    // top-ups ask the personal stream again before the own engine.
    const std::optional<Track> chosen = pickSeed(seed);
    // The track the wave starts from has been heard: it does not come back in this wave.
    if (chosen) markPlayed(*chosen);
    // A wave with nothing queued is no wave: it ends, so that nothing claims to be playing.
    const auto endUnstarted = [this] {
        m_player->setWaveState(false, m_engine, m_mode);
        saveSettings();
        Q_EMIT changed();
    };
    if (!chosen) {
        qDebug().noquote() << "[WaveController] No seed for the wave: nothing queued";
        endUnstarted();
        co_return;
    }
    // Wave mode is already on during this request, which is why an empty answer has to switch it
    // off again below.
    const QList<Track> tracks = co_await ownBatch(chosen, false);
    if (!current()) co_return;
    if (tracks.isEmpty()) {
        qDebug().noquote() << "[WaveController] The own engine found nothing for the wave";
        endUnstarted();
        co_return;
    }
    PlayOptions options;
    options.queue = tracks;
    options.index = 0;
    options.fromWave = true;
    co_await m_player->playTrack(tracks.first(), std::move(options));
}

void WaveController::stopMyWave() {
    // Requests still under way find a newer number and no longer touch the player's queue.
    ++m_generation;
    forgetPlayed();
    m_lastWaveTrack.reset();
    if (m_player) m_player->setWaveState(false, m_engine, m_mode);
    saveSettings();
    Q_EMIT changed();
}

QCoro::Task<> WaveController::setWaveEngine(WaveEngine engine) {
    if (engine == m_engine) co_return;
    const auto alive = m_alive;
    m_engine = engine;
    ++m_generation;
    // Called here because startMyWave() leaves the played set alone while a wave is running.
    forgetPlayed();
    saveSettings();
    if (isWaveMode()) {
        co_await startMyWave(engine, m_player->currentTrack());
        if (!*alive) co_return;
    }
    publish();
}

QCoro::Task<> WaveController::toggleWaveSource(TrackSource source) {
    if (!ExperimentalFeatures::allowsSource(source)) co_return;
    if (m_sources.contains(source)) {
        // The own engine needs at least one source.
        if (m_sources.size() <= 1) co_return;
        m_sources.removeAll(source);
    } else {
        // Sorting again puts the source back in its chip place, whatever the order of the clicks.
        m_sources = ordered(m_sources + QList<TrackSource>{source});
    }
    const auto alive = m_alive;
    // The refill gets the number taken here, so a second toggle during the await makes this refill
    // stop and leaves the queue to the newer one.
    const quint64 generation = ++m_generation;
    forgetPlayed();
    saveSettings();
    if (isWaveMode() && m_player->currentTrack()) {
        co_await refillAfterCurrent(generation);
        if (!*alive) co_return;
    }
    publish();
}

QCoro::Task<> WaveController::configureWave(QString mode) {
    const auto alive = m_alive;
    // Raised before the refill, so that a top-up begun under the old mode cannot append its tracks
    // afterwards.
    const quint64 generation = ++m_generation;
    forgetPlayed();
    m_mode = mode;
    saveSettings();
    if (isWaveMode() && m_player->currentTrack()) {
        co_await refillAfterCurrent(generation);
        if (!*alive) co_return;
    }
    publish();
}

// Nothing is awaited here, so the reset is complete when the call returns. The queue stays as it
// is; only later batches are picked with the cleared profile.
QCoro::Task<> WaveController::resetWaveProfile() {
    m_profile.reset();
    forgetPlayed();
    m_lastWaveTrack.reset();
    ++m_generation;
    publish();
    co_return;
}

QCoro::Task<> WaveController::refillAfterCurrent(quint64 generation) {
    if (!m_player) co_return;
    const auto alive = m_alive;
    // What follows the current track was picked under the old settings.
    for (int i = static_cast<int>(m_player->queue().size()) - 1; i > m_player->currentIndex(); --i) {
        // Going from the end backwards keeps the remaining indices valid: with the current track
        // at 2 in a queue of 6, entries 5, 4 and 3 go. The current index is read anew each round,
        // as playback may move on during the await.
        co_await m_player->removeFromQueue(i);
        if (!*alive || !m_player || generation != m_generation) co_return;
    }
    co_await runTopUp(generation);
}

// Returns at once where runTopUp() would wait, since the top-up already running does what this
// call asks for.
QCoro::Task<> WaveController::topUp() {
    if (m_toppingUp) co_return;
    co_await runTopUp(m_generation);
}

QCoro::Task<> WaveController::runTopUp(quint64 generation) {
    if (!isWaveMode()) co_return;
    if (m_toppingUp) {
        // One top-up at a time; a later one waits for it and goes again only when still short.
        co_await qCoro(this, &WaveController::topUpFinished, std::chrono::milliseconds(kFillWaitMs));
        if (m_toppingUp || generation != m_generation || !isWaveMode()) co_return;
    }
    const auto alive = m_alive;
    m_toppingUp = true;
    // Ends the top-up on every way out, early returns and exceptions included; a flag left set
    // would block all later ones. It is cleared before the signal because woken waiters read it
    // straight away.
    struct Done {
        WaveController* self;
        std::shared_ptr<bool> alive;
        ~Done() {
            if (!*alive) return;
            self->m_toppingUp = false;
            Q_EMIT self->topUpFinished();
        }
    } done{this, alive};

    const TrackList queue = m_player->queue();
    std::optional<Track> seed = m_player->currentTrack();
    if (!seed && !queue.isEmpty()) seed = queue.last();
    // The search runs from the end of the queue, so this becomes the id of the last queued Yandex
    // track, or stays empty when there is none.
    QString lastYandex;
    for (auto it = queue.crbegin(); it != queue.crend(); ++it)
        if (it->source == TrackSource::yandex) {
            lastYandex = it->sourceId;
            break;
        }
    const QList<Track> batch = co_await nextBatch(seed, lastYandex);
    // A batch asked for under an older generation was picked with other settings and must not
    // reach the queue.
    if (!*alive || !m_player || generation != m_generation || !isWaveMode()) co_return;
    // The queue may have changed while the services answered.
    const QList<Track> tracks = fresh(batch, true);
    if (tracks.isEmpty()) {
        qDebug().noquote() << "[WaveController] No new tracks for the wave; it keeps what it has";
        co_return;
    }
    co_await m_player->addAllToQueue(tracks);
}

// Unlike topUp(), this waits for a running top-up, because the caller has run out of tracks and
// needs its result.
QCoro::Task<> WaveController::fillAtEnd() {
    if (m_toppingUp) {
        co_await qCoro(this, &WaveController::topUpFinished, std::chrono::milliseconds(kFillWaitMs));
        // Nothing more is needed once a track follows the current one: index 4 in a queue of 6
        // returns, index 5 goes on to another top-up.
        if (!*m_alive || !m_player || m_player->currentIndex() + 1 < m_player->queue().size()) co_return;
    }
    co_await runTopUp(m_generation);
}

void WaveController::trackPlayed(const Track& track) {
    // The previous track counts as skipped only if it is a different one, was not heard to its end
    // and started less than 30 s ago: leaving it after 12 s counts, after 45 s does not.
    if (m_lastWaveTrack && m_lastWaveTrack->id != track.id && !m_lastCompleted && m_lastStarted.isValid() &&
        m_lastStarted.elapsed() < kSkipWithinMs)
        m_profile.recordSkip(*m_lastWaveTrack);
    markPlayed(track);
    m_profile.recordPlay(track);
    m_profile.save();
    // Replaced only now, since the skip test above needs the previous track and its start time.
    m_lastWaveTrack = track;
    m_lastCompleted = false;
    m_lastStarted.start();
}

QCoro::Task<> WaveController::dislike(Track track) {
    const auto alive = m_alive;
    // Everything local happens before the first await, so the track is excluded from new batches
    // however long the services take.
    m_profile.recordDislike(track);
    m_profile.save();
    markPlayed(track);
    // Forgetting it here keeps the next trackPlayed() from recording a skip on top of the dislike.
    if (m_lastWaveTrack && m_lastWaveTrack->id == track.id) m_lastWaveTrack.reset();
    // The store offers a toggle, so it is called only for a track not yet disliked; a second
    // dislike would otherwise take the first one back.
    if (!favorites().isDisliked(track.id)) {
        // Lives in the coroutine frame, so the pointer handed over stays valid until the awaited
        // call has finished.
        YandexDislikeSync sync(m_yandex);
        co_await favorites().toggleDislike(track, m_yandex ? &sync : nullptr);
        if (!*alive) co_return;
    }
    // Sent even when the track was already in the disliked list, as it lies outside the check
    // above.
    if (track.source == TrackSource::yandex && m_yandex)
        co_await m_yandex->sendMyWaveFeedback(QStringLiteral("trackDislike"),
                                              track.sourceId.isEmpty() ? track.id : track.sourceId);
}

}  // namespace sorvane

#include "audio_player_service.h"

#include "core/platform/app_paths.h"
#include "core/platform/json_file.h"
#include "core/platform/log.h"
#include "core/platform/media_time.h"
#include "core/platform/settings_store.h"
#include "core/player/mpv_library.h"
#include "core/player/now_playing_manager.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace sorvane {
namespace {

constexpr int kPositionNotifyMs = 60;
constexpr int kOpenTimeoutMs = 30000;
constexpr int kSaveWhilePlayingMs = 5000;
constexpr int kFadeStepMs = 16;

const QString kVolumeKey = QStringLiteral("last_played_volume");
const QString kRateKey = QStringLiteral("playback_rate");
const QString kOverrideKey = QStringLiteral("stream_override_source");
const QString kFadeEnabledKey = QStringLiteral("sorvane_enable_volume_fade");
const QString kFadeDurationKey = QStringLiteral("sorvane_volume_fade_duration");

QString describeTrack(const Track& track) {
    return QStringLiteral("\"%1\" (%2)").arg(track.title, TrackSourceExtension::name(track.source));
}

int indexOfTrack(const TrackList& queue, const Track& track) {
    for (int i = 0; i < queue.size(); ++i)
        if (queue[i].id == track.id) return i;
    return -1;
}

}  // namespace

AudioPlayerService* AudioPlayerService::s_instance = nullptr;

AudioPlayerService* AudioPlayerService::instance() { return s_instance; }

AudioPlayerService::AudioPlayerService(Options options, std::shared_ptr<StreamResolver> resolver, QObject* parent)
    : ObservableService(parent), m_options(std::move(options)), m_resolver(std::move(resolver)) {
    s_instance = this;
    if (!m_resolver) m_resolver = std::make_shared<DefaultStreamResolver>();
    if (m_options.stateFile.isEmpty())
        m_options.stateFile = QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("player_state.json"));

    m_engine = std::make_unique<MpvEngine>(m_options.engine);

    SettingsStore& settings = SettingsStore::instance();
    if (auto v = settings.getDouble(kVolumeKey)) m_volume = qBound(0.0, *v, 100.0);
    if (auto r = settings.getDouble(kRateKey)) m_rate = qBound(0.5, *r, 2.0);
    if (auto s = settings.getString(kOverrideKey)) m_streamOverride = TrackSourceExtension::fromName(*s);
    applyEngineVolume();
    m_engine->setSpeed(m_rate);

    connect(m_engine.get(), &MpvEngine::positionChanged, this, &AudioPlayerService::onEnginePosition);
    connect(m_engine.get(), &MpvEngine::durationChanged, this, [this](double seconds) {
        m_durationUs = boundedMediaMsFromDouble(seconds * 1000.0) * 1000;
        Q_EMIT durationChanged();
        notify();
    });
    connect(m_engine.get(), &MpvEngine::pausedChanged, this, [this](bool paused) {
        if (!m_engine->hasMedia()) return;
        setPlaying(!paused);
        updateNowPlayingState();
    });
    connect(m_engine.get(), &MpvEngine::bufferingChanged, this, [this](bool buffering) {
        // While a new stream is being resolved the player stays buffering whatever the engine says.
        if (!buffering && m_activeSerial != m_engine->currentSerial()) return;
        setBuffering(buffering);
    });
    connect(m_engine.get(), &MpvEngine::ended, this, &AudioPlayerService::onEngineEnded);
    connect(m_engine.get(), &MpvEngine::openFinished, this, &AudioPlayerService::settleOpen);

    m_positionTimer.setSingleShot(true);
    connect(&m_positionTimer, &QTimer::timeout, this, &AudioPlayerService::notifyPosition);
    m_sleepTimer.setInterval(1000);
    connect(&m_sleepTimer, &QTimer::timeout, this, &AudioPlayerService::sleepCheck);
    m_saveTimer.setInterval(kSaveWhilePlayingMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &AudioPlayerService::savePlaybackState);

    loadSavedState();
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AudioPlayerService::savePlaybackState);
}

AudioPlayerService::~AudioPlayerService() {
    savePlaybackState();
    // Suspended operations resume once more, see that the player is gone and end.
    *m_alive = false;
    ++m_playGeneration;
    ++m_fadeGeneration;
    settleAllOpens(QStringLiteral("shutdown"));
    m_engine.reset();
    // A load its play began ends first: the libraries' set-up reads the environment unguarded, so
    // whatever follows the player (a new home, the process's end) must not change it meanwhile.
    MpvLibrary::waitForLoad();
    if (s_instance == this) s_instance = nullptr;
}

double AudioPlayerService::progress() const {
    const qint64 duration = durationMs();
    if (duration < 1) return 0.0;
    return qBound(0.0, static_cast<double>(positionMs()) / static_cast<double>(duration), 1.0);
}

std::optional<qint64> AudioPlayerService::sleepTimerRemainingMs() const {
    if (!m_sleepEnd) return std::nullopt;
    return qMax<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(*m_sleepEnd));
}

// ---------------------------------------------------------------- notifications

int AudioPlayerService::addListener(std::function<void()> callback) {
    const int id = m_nextListenerId++;
    m_listeners.insert(id, std::move(callback));
    return id;
}

void AudioPlayerService::removeListener(int id) { m_listeners.remove(id); }

void AudioPlayerService::notify() {
    Q_EMIT changed();
    const auto listeners = m_listeners;  // a listener may remove itself
    for (const auto& callback : listeners)
        if (callback) callback();
}

void AudioPlayerService::notifyPosition() {
    m_positionTimer.stop();
    m_lastPositionNotify.restart();
    Q_EMIT positionChanged();
    notify();
}

void AudioPlayerService::onEnginePosition(double seconds) {
    if (m_activeSerial != m_engine->currentSerial()) return;
    m_positionUs = std::isnan(seconds) ? 0 : std::llround(std::clamp(seconds, 0.0, kMaxMediaMs / 1000.0) * 1e6);
    if (!m_lastPositionNotify.isValid() || m_lastPositionNotify.elapsed() >= kPositionNotifyMs) {
        notifyPosition();
    } else if (!m_positionTimer.isActive()) {
        m_positionTimer.start(static_cast<int>(kPositionNotifyMs - m_lastPositionNotify.elapsed()));
    }
}

void AudioPlayerService::setPlaying(bool playing) {
    if (m_isPlaying == playing) return;
    m_isPlaying = playing;
    if (playing)
        m_saveTimer.start();
    else
        m_saveTimer.stop();
    Q_EMIT isPlayingChanged(playing);
    notify();
}

void AudioPlayerService::setBuffering(bool buffering) {
    if (m_isBuffering == buffering) return;
    m_isBuffering = buffering;
    Q_EMIT isBufferingChanged(buffering);
    Q_EMIT bufferingStreamChanged(buffering);
    notify();
}

void AudioPlayerService::setCurrent(int index, std::optional<Track> track) {
    m_currentIndex = index;
    const bool trackChanged = !m_currentTrack || !track || m_currentTrack->id != track->id;
    m_currentTrack = std::move(track);
    if (trackChanged) m_waveform = m_currentTrack ? std::optional(WaveformData::generated(m_currentTrack->id)) : std::nullopt;
    Q_EMIT currentTrackChanged();
}

void AudioPlayerService::updateNowPlayingState() {
    NowPlayingManager& np = NowPlayingManager::instance();
    if (np.player() != this) return;
    np.updatePlaybackState(m_isPlaying, positionMs());
}

void AudioPlayerService::updateNowPlayingTrack() {
    NowPlayingManager& np = NowPlayingManager::instance();
    if (np.player() != this || !m_currentTrack) return;
    np.updateTrack(*m_currentTrack, m_isPlaying, positionMs(),
                   m_durationUs > 0 ? std::optional<qint64>(durationMs()) : std::nullopt);
}

// ---------------------------------------------------------------- fades and volume

bool AudioPlayerService::fadeEnabled() const {
    const SettingsStore& settings = SettingsStore::instance();
    return settings.getBool(settings.keyWithLegacyFallback(kFadeEnabledKey)).value_or(true) && fadeDurationMs() > 0;
}

int AudioPlayerService::fadeDurationMs() const {
    const SettingsStore& settings = SettingsStore::instance();
    return static_cast<int>(qBound<qint64>(0, settings.getInt(settings.keyWithLegacyFallback(kFadeDurationKey)).value_or(400), qint64(10000)));
}

void AudioPlayerService::applyEngineVolume() { m_engine->setVolume(m_volume * m_fadeFactor); }

QCoro::Task<bool> AudioPlayerService::fadeTo(double factor, quint64 fadeGeneration) {
    const auto alive = m_alive;
    const int duration = fadeDurationMs();
    const double from = m_fadeFactor;
    QElapsedTimer clock;
    clock.start();
    while (duration > 0 && clock.elapsed() < duration) {
        if (fadeGeneration != m_fadeGeneration) co_return false;
        const double t = static_cast<double>(clock.elapsed()) / duration;
        m_fadeFactor = from + (factor - from) * t;
        applyEngineVolume();
        co_await QCoro::sleepFor(std::chrono::milliseconds(kFadeStepMs));
        if (!*alive) co_return false;
    }
    if (fadeGeneration != m_fadeGeneration) co_return false;
    m_fadeFactor = factor;
    applyEngineVolume();
    co_return true;
}

void AudioPlayerService::setVolume(double volume) {
    m_volume = qBound(0.0, volume, 100.0);
    applyEngineVolume();
    Q_EMIT volumeChanged();
    notify();
    SettingsStore::instance().setDouble(kVolumeKey, m_volume);  // a failed save is ignored
}

QCoro::Task<> AudioPlayerService::setPlaybackRate(double rate, bool remember) {
    m_rate = qBound(0.5, rate, 2.0);
    m_engine->setSpeed(m_rate);
    Q_EMIT playbackRateChanged();
    notify();
    if (remember) SettingsStore::instance().setDouble(kRateKey, m_rate);
    co_return;
}

void AudioPlayerService::toggleShuffle() {
    m_shuffle = !m_shuffle;
    notify();
    savePlaybackState();
}

void AudioPlayerService::toggleRepeat() {
    m_repeatOne = !m_repeatOne;
    notify();
    savePlaybackState();
}

void AudioPlayerService::setAudioFilter(const QString& chain) {
    m_audioFilter = chain;
    m_engine->setAudioFilter(chain);
}

void AudioPlayerService::setWaveState(bool on, WaveEngine engine, const QString& mode) {
    m_waveMode = on;
    m_waveEngine = engine;
    m_waveModeName = mode;
    notify();
}

QList<TrackSource> AudioPlayerService::waveSources() const { return m_wave ? m_wave->waveSources() : QList<TrackSource>{}; }

// The wave hooks may be replaced while one of these runs: each keeps its own reference.
QCoro::Task<> AudioPlayerService::startMyWave(WaveEngine engine, std::optional<Track> seed) {
    if (const auto wave = m_wave) co_await wave->startMyWave(engine, std::move(seed));
}

void AudioPlayerService::stopMyWave() {
    if (m_wave) m_wave->stopMyWave();
}

QCoro::Task<> AudioPlayerService::setWaveEngine(WaveEngine engine) {
    if (const auto wave = m_wave) co_await wave->setWaveEngine(engine);
}

QCoro::Task<> AudioPlayerService::toggleWaveSource(TrackSource source) {
    if (const auto wave = m_wave) co_await wave->toggleWaveSource(source);
}

QCoro::Task<> AudioPlayerService::configureWave(QString mode) {
    if (const auto wave = m_wave) co_await wave->configureWave(std::move(mode));
}

QCoro::Task<> AudioPlayerService::resetWaveProfile() {
    if (const auto wave = m_wave) co_await wave->resetWaveProfile();
}

// ---------------------------------------------------------------- playback

QCoro::Task<> AudioPlayerService::playTrack(const SoundCloudTrack& track, PlayOptions options) {
    return playTrack(Track::fromSoundCloud(track), std::move(options));
}

QCoro::Task<> AudioPlayerService::playTrack(Track track, PlayOptions options) {
    if (!options.fromJam && m_jam && m_jam->isInRoom()) {
        co_await playInRoom(std::move(track), std::move(options));
        co_return;
    }
    int index = -1;
    if (options.queue && !options.queue->isEmpty()) {
        m_queue = *options.queue;
        if (options.index && *options.index >= 0 && *options.index < m_queue.size())
            index = *options.index;
        else
            index = indexOfTrack(m_queue, track);
        if (index < 0) {
            m_queue.prepend(track);
            index = 0;
        }
    } else {
        if (!options.fromWave && m_waveMode) {
            m_waveMode = false;
        }
        index = indexOfTrack(m_queue, track);
        if (index < 0) {
            m_queue.append(track);
            index = static_cast<int>(m_queue.size()) - 1;
        }
    }
    const quint64 generation = ++m_playGeneration;
    // The stream still sounding (fading out) no longer reports positions or its end.
    m_activeSerial = 0;
    m_currentFromWave = options.fromWave;
    setCurrent(index, track);
    m_positionUs = boundedMediaMs(options.initialPositionMs.value_or(0)) * 1000;
    m_durationUs = 0;
    setBuffering(true);
    Q_EMIT queueChanged();
    Q_EMIT durationChanged();
    notifyPosition();
    savePlaybackState();
    co_await startPlayback(std::move(track), std::move(options), generation);
}

QCoro::Task<> AudioPlayerService::playInRoom(Track track, PlayOptions options) {
    // The room decides: take over the queue, find an address the others can open, and ask the room.
    if (options.queue && !options.queue->isEmpty()) {
        m_queue = *options.queue;
        int index = options.index && *options.index >= 0 && *options.index < m_queue.size() ? *options.index
                                                                                           : indexOfTrack(m_queue, track);
        if (index < 0) {
            m_queue.prepend(track);
            index = 0;
        }
        m_currentIndex = index;
        Q_EMIT queueChanged();
        savePlaybackState();
    }
    std::optional<StreamChoice> choice = m_resolver->cached(track.id);
    const auto alive = m_alive;
    if (!choice) choice = co_await m_resolver->resolve(track, StreamRequest{false, m_streamOverride, 2000});
    if (!*alive) co_return;
    if (choice && DefaultStreamResolver::isShareableStreamUrl(choice->url))
        track.extra.insert(QStringLiteral("jamStreamUrl"), choice->url.toString());
    if (m_jam) m_jam->requestPlayTrack(track, options.initialPositionMs.value_or(0));
    notify();
}

QCoro::Task<> AudioPlayerService::startPlayback(Track track, PlayOptions options, quint64 generation, bool freshStream) {
    const auto alive = m_alive;
    // The engine's library loads beside the stream's resolution, on a thread of its own.
    MpvLibrary::preload();
    if (m_isPlaying && m_engine->hasMedia() && fadeEnabled()) {
        co_await fadeTo(0.0, ++m_fadeGeneration);
        if (!*alive || generation != m_playGeneration) co_return;
    }
    qDebug().noquote() << "[AudioPlayer] Play" << describeTrack(track);
    StreamRequest request{options.forceFallback, m_streamOverride, 0};
    request.inRoom = m_jam && m_jam->isInRoom();
    if (freshStream) m_resolver->forget(track.id);
    // Service addresses expire: a cached one that fails is resolved anew before anything else.
    const bool fromCache = !freshStream && !request.forceFallback && !request.overrideSource &&
                           m_resolver->cached(track.id).has_value();
    std::optional<StreamChoice> choice = co_await m_resolver->resolve(track, request);
    if (!*alive || generation != m_playGeneration) co_return;
    if (!choice && options.allowStreamRetry && !options.forceFallback) {
        m_resolver->forget(track.id);
        request.forceFallback = true;
        choice = co_await m_resolver->resolve(track, request);
        if (!*alive || generation != m_playGeneration) co_return;
    }
    if (!choice) {
        m_engine->stop();
        failPlayback(QStringLiteral("No playable stream for ") + describeTrack(track));
        co_return;
    }
    qDebug().noquote() << "[AudioPlayer] Opening" << streamOriginName(choice->origin) << "stream:"
                       << redactStreamUrls(choice->url.isLocalFile() ? QStringLiteral("<local file>") : choice->url.toString());

    // A pause pressed while this start was on its way holds: the stream opens paused.
    const bool autoPlay = options.autoPlay && m_pausedGeneration != generation;
    const bool fade = autoPlay && fadeEnabled();
    ++m_fadeGeneration;
    m_fadeFactor = fade ? 0.0 : 1.0;
    applyEngineVolume();
    const bool remote = !choice->url.isLocalFile();
    m_retryAllowed = options.allowStreamRetry && !options.forceFallback && remote && choice->origin != StreamOrigin::jam;
    const qint64 startMs = m_seekGeneration == generation ? m_positionUs / 1000 : options.initialPositionMs.value_or(0);
    const double start = static_cast<double>(boundedMediaMs(startMs)) / 1000.0;
    if (!MpvLibrary::isLoaded()) {
        co_await MpvLibrary::loaded();
        if (!*alive || generation != m_playGeneration) co_return;
    }
    const quint64 serial = m_engine->open(choice->url, choice->headers, start, !autoPlay);
    m_activeSerial = serial;
    m_opening = true;
    struct OpeningGuard {
        AudioPlayerService* self;
        quint64 serial;
        ~OpeningGuard() {
            if (self->m_activeSerial == serial || self->m_activeSerial == 0) self->m_opening = false;
        }
    } guard{this, serial};

    settleAllOpens(QStringLiteral("superseded"), serial);
    const OpenResult opened = co_await OpenAwaiter(this, serial, kOpenTimeoutMs);
    if (!*alive || generation != m_playGeneration) co_return;
    const bool ok = opened.ok;
    const QString error = opened.error;
    if (!ok) {
        m_engine->stop();
        if (choice->origin == StreamOrigin::jam) {
            // The room's address is gone (the room ended, the host went): the track's usual chain plays it.
            qDebug().noquote() << "[AudioPlayer] Room stream failed (" + redactStreamUrls(error) + "), using the track's own";
            track.extra.remove(QStringLiteral("jamStreamUrl"));
            co_await startPlayback(std::move(track), std::move(options), generation);
            co_return;
        }
        if (fromCache && remote) {
            qDebug().noquote() << "[AudioPlayer] Cached stream failed (" + redactStreamUrls(error) + "), resolving again";
            co_await startPlayback(std::move(track), std::move(options), generation, true);
            co_return;
        }
        if (m_retryAllowed) {
            qDebug().noquote() << "[AudioPlayer] Stream failed (" + redactStreamUrls(error) + "), trying the fallback";
            m_resolver->forget(track.id);
            options.forceFallback = true;
            options.allowStreamRetry = false;
            co_await startPlayback(std::move(track), std::move(options), generation);
            co_return;
        }
        failPlayback(QStringLiteral("Could not open ") + describeTrack(track) + QStringLiteral(": ") + error);
        co_return;
    }
    setBuffering(m_engine->isBuffering());
    setPlaying(!m_engine->isPaused());
    updateNowPlayingTrack();
    Q_EMIT streamOpened(track, *choice);
    if (options.fromWave && m_wave) m_wave->trackPlayed(track);
    if (fade) co_await fadeTo(1.0, m_fadeGeneration);
}

void AudioPlayerService::OpenAwaiter::await_suspend(std::coroutine_handle<> handle) {
    OpenWaiter waiter{handle, &result, new QTimer(self)};
    waiter.deadline->setSingleShot(true);
    QObject::connect(waiter.deadline, &QTimer::timeout, self,
                     [self = self, serial = serial] { self->settleOpen(serial, false, QStringLiteral("timed out")); });
    waiter.deadline->start(timeoutMs);
    self->m_openWaiters.insert(serial, std::move(waiter));
}

void AudioPlayerService::settleOpen(quint64 serial, bool ok, const QString& error) {
    const auto it = m_openWaiters.find(serial);
    if (it == m_openWaiters.end()) return;
    OpenWaiter waiter = std::move(*it);
    m_openWaiters.erase(it);
    waiter.deadline->stop();
    waiter.deadline->deleteLater();
    *waiter.result = OpenResult{ok, error};
    waiter.handle.resume();
}

void AudioPlayerService::settleAllOpens(const QString& error, quint64 except) {
    const QList<quint64> serials = m_openWaiters.keys();
    for (quint64 serial : serials)
        if (serial != except) settleOpen(serial, false, error);
}

void AudioPlayerService::failPlayback(const QString& message) {
    const QString text = redactStreamUrls(message);
    qDebug().noquote() << "[AudioPlayer] Playback failed:" << text;
    m_activeSerial = 0;
    setBuffering(false);
    setPlaying(false);
    Q_EMIT playbackError(text);
    notify();
}

void AudioPlayerService::onEngineEnded(quint64 serial, MpvEngine::EndReason reason, const QString& error) {
    if (serial != m_activeSerial) return;
    switch (reason) {
    case MpvEngine::EndReason::Eof:
        onCompleted(serial);
        break;
    case MpvEngine::EndReason::Error:
        // Errors while opening are handled by the open itself; this is an error in the middle.
        if (m_opening) break;
        failPlayback(QStringLiteral("Stream error: ") + error);
        break;
    case MpvEngine::EndReason::Stopped:
        setPlaying(false);
        break;
    }
}

QCoro::Task<> AudioPlayerService::onCompleted(quint64 serial) {
    if (!m_currentTrack) co_return;
    const Track finished = *m_currentTrack;
    Q_EMIT trackCompleted(finished);
    setPlaying(false);
    if (m_jam && m_jam->isInRoom() && !m_jam->isHost()) {
        qDebug().noquote() << "[AudioPlayer] In Jam room as guest: waiting for host to advance track.";
        co_return;
    }
    if (m_stopAtEndOfTrack) {
        m_stopAtEndOfTrack = false;
        m_positionUs = 0;
        notifyPosition();
        savePlaybackState();
        updateNowPlayingState();
        co_return;
    }
    if (m_repeatOne && m_currentIndex >= 0) {
        co_await playIndex(m_currentIndex, m_currentFromWave);
        co_return;
    }
    const int before = m_currentIndex;
    const auto alive = m_alive;
    co_await next();
    if (*alive && m_currentIndex == before && serial == m_activeSerial) {
        // The end of the queue: the track stays current, ready to play again from its start.
        m_positionUs = 0;
        notifyPosition();
        savePlaybackState();
    }
}

QCoro::Task<> AudioPlayerService::playIndex(int index, bool fromWave) {
    if (index < 0 || index >= m_queue.size()) co_return;
    PlayOptions options;
    options.queue = m_queue;
    options.index = index;
    options.fromWave = fromWave || m_waveMode;
    co_await playTrack(m_queue[index], std::move(options));
}

QCoro::Task<> AudioPlayerService::next() {
    if (m_queue.isEmpty()) co_return;
    const int size = static_cast<int>(m_queue.size());
    if (m_shuffle && size > 1) {
        co_await playIndex((m_currentIndex + 1) % size);
        co_return;
    }
    if (m_currentIndex + 1 < size) {
        if (m_waveMode && m_wave && size - (m_currentIndex + 1) <= 8) m_wave->topUp();
        co_await playIndex(m_currentIndex + 1);
        co_return;
    }
    if (m_waveMode && m_wave) {
        const auto alive = m_alive;
        co_await m_wave->fillAtEnd();
        if (*alive && m_currentIndex + 1 < m_queue.size()) co_await playIndex(m_currentIndex + 1, true);
    }
}

QCoro::Task<> AudioPlayerService::previous() {
    if (m_queue.isEmpty()) co_return;
    if (positionMs() / 1000 < 4 && m_currentIndex > 0) {
        co_await playIndex(m_currentIndex - 1);
        co_return;
    }
    co_await seek(0);
}

QCoro::Task<> AudioPlayerService::seek(qint64 positionMs, bool fromJam) {
    if (!fromJam && m_jam && m_jam->isInRoom()) {
        m_jam->requestSeek(positionMs);
        co_return;
    }
    positionMs = boundedMediaMs(positionMs);
    // No stream of this start is open yet (its address being found, the one before fading out): it
    // opens there.
    if (m_activeSerial == 0)
        m_seekGeneration = m_playGeneration;
    else
        m_engine->seek(static_cast<double>(positionMs) / 1000.0);
    m_positionUs = positionMs * 1000;
    notifyPosition();
    updateNowPlayingState();
}

QCoro::Task<> AudioPlayerService::play(bool fromJam) {
    if (!fromJam && m_jam && m_jam->isInRoom()) {
        m_jam->requestResume();
        co_return;
    }
    if (!m_currentTrack) co_return;
    m_pausedGeneration = 0;
    if (m_opening && m_activeSerial != 0) {
        // The stream is still opening: it starts playing once it is open.
        m_engine->setPaused(false);
        co_return;
    }
    if (!m_engine->hasMedia()) {
        // Nothing loaded (after a restart, a failure or the end): open the current track where it stood.
        PlayOptions options;
        options.queue = m_queue;
        options.index = m_currentIndex;
        options.initialPositionMs = positionMs();
        options.fromJam = fromJam;
        options.fromWave = m_currentFromWave;
        co_await playTrack(*m_currentTrack, std::move(options));
        co_return;
    }
    const quint64 fadeGeneration = ++m_fadeGeneration;
    const bool fade = fadeEnabled() && !fromJam;
    if (fade) {
        m_fadeFactor = 0.0;
    } else {
        m_fadeFactor = 1.0;
    }
    applyEngineVolume();
    m_engine->setPaused(false);
    setPlaying(true);
    updateNowPlayingState();
    if (fade) co_await fadeTo(1.0, fadeGeneration);
}

QCoro::Task<> AudioPlayerService::pause(bool fromJam) {
    const quint64 fadeGeneration = ++m_fadeGeneration;
    const bool inRoom = !fromJam && m_jam && m_jam->isInRoom();
    m_pausedGeneration = m_playGeneration;
    setPlaying(false);
    if (inRoom || fromJam || !fadeEnabled() || !m_engine->hasMedia()) {
        m_engine->setPaused(true);
    } else {
        const auto alive = m_alive;
        const bool faded = co_await fadeTo(0.0, fadeGeneration);
        if (!*alive) co_return;
        if (faded) m_engine->setPaused(true);
    }
    if (inRoom) {
        m_jam->requestPause();
        co_return;
    }
    savePlaybackState();
    updateNowPlayingState();
}

QCoro::Task<> AudioPlayerService::playOrPause() {
    if (!m_currentTrack) co_return;
    if (m_isPlaying) {
        co_await pause();
        co_return;
    }
    co_await play();
}

void AudioPlayerService::stop() {
    ++m_playGeneration;
    ++m_fadeGeneration;
    m_engine->stop();
    m_activeSerial = 0;
    setBuffering(false);
    setPlaying(false);
}

// ---------------------------------------------------------------- queue

void AudioPlayerService::addToQueue(const Track& track) {
    m_queue.append(track);
    savePlaybackState();
    Q_EMIT queueChanged();
    notify();
}

void AudioPlayerService::addToQueue(const QVariant& item) {
    if (item.canConvert<Track>() && item.metaType() == QMetaType::fromType<Track>())
        addToQueue(item.value<Track>());
    else if (item.metaType() == QMetaType::fromType<SoundCloudTrack>())
        addToQueue(Track::fromSoundCloud(item.value<SoundCloudTrack>()));
}

QCoro::Task<> AudioPlayerService::addAllToQueue(const QVariantList& items) {
    TrackList tracks;
    for (const QVariant& item : items) {
        if (item.metaType() == QMetaType::fromType<Track>())
            tracks.append(item.value<Track>());
        else if (item.metaType() == QMetaType::fromType<SoundCloudTrack>())
            tracks.append(Track::fromSoundCloud(item.value<SoundCloudTrack>()));
    }
    co_await addAllToQueue(tracks);
}

QCoro::Task<> AudioPlayerService::addAllToQueue(const TrackList& tracks) {
    if (tracks.isEmpty()) co_return;
    if (!m_queue.isEmpty()) {
        m_queue.append(tracks);
        savePlaybackState();
        Q_EMIT queueChanged();
        notify();
        co_return;
    }
    PlayOptions options;
    options.queue = tracks;
    options.index = 0;
    co_await playTrack(tracks.first(), std::move(options));
}

QCoro::Task<> AudioPlayerService::playNextTrack(const Track& track) {
    if (m_queue.isEmpty()) {
        PlayOptions options;
        options.queue = TrackList{track};
        options.index = 0;
        co_await playTrack(track, std::move(options));
        co_return;
    }
    const int at = std::clamp(m_currentIndex + 1, 0, static_cast<int>(m_queue.size()));
    m_queue.insert(at, track);
    savePlaybackState();
    Q_EMIT queueChanged();
    notify();
}

QCoro::Task<> AudioPlayerService::removeFromQueue(int index) {
    if (index < 0 || index >= m_queue.size()) co_return;
    if (index != m_currentIndex) {
        m_queue.removeAt(index);
        if (index < m_currentIndex) --m_currentIndex;
        savePlaybackState();
        Q_EMIT queueChanged();
        notify();
        co_return;
    }
    if (m_queue.size() > 1) {
        m_queue.removeAt(index);
        const int successor = index < m_queue.size() ? index : static_cast<int>(m_queue.size()) - 1;
        PlayOptions options;
        options.queue = m_queue;
        options.index = successor;
        options.fromWave = m_waveMode;
        co_await playTrack(m_queue[successor], std::move(options));
        co_return;
    }
    m_queue.clear();
    stop();
    setCurrent(-1, std::nullopt);
    m_positionUs = 0;
    m_durationUs = 0;
    savePlaybackState();
    Q_EMIT queueChanged();
    notify();
}

void AudioPlayerService::reorderQueue(int from, int to) {
    const int size = static_cast<int>(m_queue.size());
    if (from < 0 || from >= size || to < 0 || to >= size) return;
    m_queue.move(from, to);
    if (m_currentIndex == from)
        m_currentIndex = to;
    else if (from < m_currentIndex && to >= m_currentIndex)
        --m_currentIndex;
    else if (from > m_currentIndex && to <= m_currentIndex)
        ++m_currentIndex;
    savePlaybackState();
    Q_EMIT queueChanged();
    notify();
}

void AudioPlayerService::shuffleQueue() {
    if (m_queue.size() < 2) return;
    QRandomGenerator* random = QRandomGenerator::global();
    auto shuffle = [random](TrackList& list, qsizetype from) {
        for (qsizetype i = list.size() - 1; i > from; --i) {
            const qsizetype j = from + static_cast<qsizetype>(random->bounded(static_cast<quint64>(i - from + 1)));
            list.swapItemsAt(i, j);
        }
    };
    if (m_currentIndex >= 0 && m_currentIndex < m_queue.size()) {
        m_queue.move(m_currentIndex, 0);
        shuffle(m_queue, 1);
    } else {
        shuffle(m_queue, 0);
    }
    m_currentIndex = 0;
    savePlaybackState();
    Q_EMIT queueChanged();
    notify();
}

void AudioPlayerService::clearQueue() {
    m_queue.clear();
    if (m_currentTrack) m_queue.append(*m_currentTrack);
    // An empty queue has no current entry.
    m_currentIndex = m_currentTrack ? 0 : -1;
    savePlaybackState();
    Q_EMIT queueChanged();
    notify();
}

QCoro::Task<> AudioPlayerService::dislikeTrackFromQueue(int index, Track track) {
    const auto alive = m_alive;
    if (m_dislikeHook) co_await m_dislikeHook(track);
    if (!*alive) co_return;
    int at = -1;
    if (index >= 0 && index < m_queue.size() && m_queue[index].id == track.id)
        at = index;
    else
        at = indexOfTrack(m_queue, track);
    if (at >= 0) {
        co_await removeFromQueue(at);
        if (!*alive) co_return;
    } else {
        savePlaybackState();
        notify();
    }
    if (m_waveMode && m_wave && m_currentTrack && m_queue.size() - (m_currentIndex + 1) <= 5) co_await m_wave->topUp();
}

// ---------------------------------------------------------------- sleep timer

void AudioPlayerService::startSleepTimer(qint64 durationMs) {
    cancelSleepTimer();
    m_sleepEnd = QDateTime::currentDateTimeUtc().addMSecs(qMax<qint64>(0, durationMs));
    m_sleepTimer.start();
    notify();
}

void AudioPlayerService::startSleepTimerAtEndOfTrack() {
    cancelSleepTimer();
    m_stopAtEndOfTrack = true;
    notify();
}

void AudioPlayerService::cancelSleepTimer() {
    m_sleepTimer.stop();
    m_sleepEnd.reset();
    m_stopAtEndOfTrack = false;
    notify();
}

void AudioPlayerService::sleepCheck() {
    if (!m_sleepEnd) return;
    if (QDateTime::currentDateTimeUtc().msecsTo(*m_sleepEnd) <= 0) {
        qDebug().noquote() << "[AudioPlayer] Sleep timer ended, pausing";
        cancelSleepTimer();
        pause();
        return;
    }
    notify();
}

// ---------------------------------------------------------------- streams

QCoro::Task<> AudioPlayerService::setStreamOverrideSource(std::optional<TrackSource> source) {
    if (source == m_streamOverride) co_return;
    m_streamOverride = source;
    if (source)
        SettingsStore::instance().setString(kOverrideKey, TrackSourceExtension::name(*source));
    else
        SettingsStore::instance().remove(kOverrideKey);
    notify();
    if (!m_currentTrack) co_return;
    const Track track = *m_currentTrack;
    m_resolver->forget(track.id);
    const quint64 generation = m_playGeneration;
    const auto alive = m_alive;
    std::optional<StreamChoice> choice = co_await m_resolver->resolve(track, StreamRequest{false, source, 0});
    if (!*alive || !choice || generation != m_playGeneration || !m_currentTrack || m_currentTrack->id != track.id) co_return;
    PlayOptions options;
    options.queue = m_queue;
    options.index = m_currentIndex;
    options.initialPositionMs = positionMs();
    options.autoPlay = m_isPlaying;
    options.fromWave = m_currentFromWave;
    co_await playTrack(track, std::move(options));
}

// ---------------------------------------------------------------- saved state

void AudioPlayerService::savePlaybackState() {
    QJsonArray queue;
    for (const Track& track : std::as_const(m_queue)) queue.append(track.toJson());
    QJsonObject state{
        {QStringLiteral("queue"), queue},
        {QStringLiteral("currentIndex"), m_currentIndex},
        {QStringLiteral("positionMs"), positionMs()},
        {QStringLiteral("isShuffle"), m_shuffle},
        {QStringLiteral("isRepeatOne"), m_repeatOne},
    };
    if (m_currentTrack) state.insert(QStringLiteral("currentTrack"), m_currentTrack->toJson());
    m_sinceSave.restart();
    if (!writeJsonFile(m_options.stateFile, QJsonDocument(state)))
        qDebug().noquote() << "[AudioPlayer] Failed to save playback state";
}

void AudioPlayerService::loadSavedState() {
    const JsonReadResult read = readJsonFile(m_options.stateFile, QStringLiteral("[AudioPlayer]"));
    if (!read.ok() || !read.document.isObject()) return;
    const QJsonObject state = read.document.object();
    TrackList queue;
    for (const QJsonValue& value : state.value(QStringLiteral("queue")).toArray())
        if (auto track = Track::fromJson(value)) queue.append(*track);
    std::optional<Track> current;
    if (state.value(QStringLiteral("currentTrack")).isObject())
        current = Track::fromJson(state.value(QStringLiteral("currentTrack")));
    int index = state.value(QStringLiteral("currentIndex")).toInt(-1);
    if (index < 0 || index >= queue.size()) index = current ? indexOfTrack(queue, *current) : -1;
    if (!current && index >= 0) current = queue[index];
    if (current && index < 0) {
        queue.append(*current);
        index = static_cast<int>(queue.size()) - 1;
    }
    m_queue = queue;
    m_shuffle = state.value(QStringLiteral("isShuffle")).toBool(false);
    m_repeatOne = state.value(QStringLiteral("isRepeatOne")).toBool(false);
    setCurrent(index, current);
    // Any number may be in the file: bounded before it becomes microseconds.
    const double savedMs = state.value(QStringLiteral("positionMs")).toDouble(0);
    m_positionUs = current ? boundedMediaMsFromDouble(savedMs) * 1000 : 0;
    if (current) qDebug().noquote() << "[AudioPlayer] Restored" << describeTrack(*current) << "at" << positionMs() << "ms";
}

// ---------------------------------------------------------------- waveform

WaveformData WaveformData::generated(const QString& trackId) {
    // FNV-1a: the same id gives the same shape in every run (qHash is seeded per process).
    quint64 seed = 1469598103934665603ULL;
    for (const char ch : trackId.toUtf8()) {
        seed ^= static_cast<quint8>(ch);
        seed *= 1099511628211ULL;
    }
    auto nextRandom = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<double>(seed % 10000) / 10000.0;
    };
    WaveformData data;
    data.samples.reserve(260);
    double smooth = 0.5;
    for (int i = 0; i < 260; ++i) {
        const double x = static_cast<double>(i) / 259.0;
        // A rise at the start and a fall at the end, like most music, under a noisy body.
        const double shape = std::min(1.0, std::min(x / 0.08, (1.0 - x) / 0.06) + 0.15);
        smooth = 0.6 * smooth + 0.4 * nextRandom();
        data.samples.append(std::clamp(shape * (0.35 + 0.65 * smooth), 0.05, 1.0));
    }
    return data;
}

}  // namespace sorvane

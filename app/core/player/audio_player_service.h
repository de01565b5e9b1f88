#pragma once

#include "core/models/soundcloud_track.h"
#include "core/models/track.h"
#include "core/platform/observable_service.h"
#include "core/player/mpv_engine.h"
#include "core/player/player_hooks.h"
#include "core/player/stream_resolver.h"

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

enum class WaveEngine { yandex, sorvane };

// The optional named arguments of AudioPlayerService::playTrack.
// Not an aggregate, for the reason HttpRequestOptions gives: it is a defaulted argument of a coroutine.
struct PlayOptions {
    PlayOptions() {}
    std::optional<TrackList> queue;
    std::optional<int> index;
    std::optional<qint64> initialPositionMs;
    bool autoPlay = true;
    bool allowStreamRetry = true;
    bool forceFallback = false;
    bool fromJam = false;
    bool fromWave = false;
};

struct AudioPlayerOptions {
    MpvEngineOptions engine;
    // Where the queue and position are kept; empty: "<application support>/player_state.json".
    QString stateFile;
};

// The one player of the process: queue, transport, fades, sleep timer, saved playback state and the
// media engine. Observable: changed() (and the listeners) after every change, position changes at
// most every 60 ms.
class AudioPlayerService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    Q_PROPERTY(qint64 position READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY durationChanged)
    Q_PROPERTY(double progress READ progress NOTIFY positionChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double playbackRate READ playbackRate NOTIFY playbackRateChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentTrackChanged)
    Q_PROPERTY(sorvane::Track currentTrack READ currentTrackValue NOTIFY currentTrackChanged)
    Q_PROPERTY(bool hasCurrentTrack READ hasCurrentTrack NOTIFY currentTrackChanged)
    Q_PROPERTY(bool isShuffle READ isShuffle NOTIFY changed)
    Q_PROPERTY(bool isRepeatOne READ isRepeatOne NOTIFY changed)
    Q_PROPERTY(bool hasSleepTimer READ hasSleepTimer NOTIFY changed)
    Q_PROPERTY(bool stopAtEndOfTrack READ stopAtEndOfTrack NOTIFY changed)

public:
    using Options = AudioPlayerOptions;

    explicit AudioPlayerService(Options options = {}, std::shared_ptr<StreamResolver> resolver = {},
                                QObject* parent = nullptr);
    ~AudioPlayerService() override;

    // The player service, or nullptr until one was built; never creates it.
    static AudioPlayerService* instance();

    MpvEngine* player() const { return m_engine.get(); }
    StreamResolver* resolver() const { return m_resolver.get(); }
    DefaultStreamResolver* defaultResolver() const { return dynamic_cast<DefaultStreamResolver*>(m_resolver.get()); }

    // ---- state
    const std::optional<Track>& currentTrack() const { return m_currentTrack; }
    Track currentTrackValue() const { return m_currentTrack.value_or(Track{}); }
    bool hasCurrentTrack() const { return m_currentTrack.has_value(); }
    TrackList queue() const { return m_queue; }
    int currentIndex() const { return m_currentIndex; }
    bool isPlaying() const { return m_isPlaying; }
    bool isBuffering() const { return m_isBuffering; }
    bool hasMedia() const { return m_engine->hasMedia(); }
    qint64 positionMs() const { return m_positionUs / 1000; }
    qint64 positionUs() const { return m_positionUs; }
    qint64 durationMs() const { return m_durationUs / 1000; }
    qint64 durationUs() const { return m_durationUs; }
    double progress() const;
    double volume() const { return m_volume; }
    double playbackRate() const { return m_rate; }
    bool isShuffle() const { return m_shuffle; }
    bool isRepeatOne() const { return m_repeatOne; }
    std::optional<TrackSource> streamOverrideSource() const { return m_streamOverride; }
    const std::optional<WaveformData>& waveform() const { return m_waveform; }

    bool isWaveMode() const { return m_waveMode; }
    WaveEngine waveEngine() const { return m_waveEngine; }
    QString waveMode() const { return m_waveModeName; }
    // The enabled sources of the own wave engine that the experimental-features gate allows.
    QList<TrackSource> waveSources() const;

    // ---- My Wave (carried out by the wave hooks; without them these do nothing)
    QCoro::Task<> startMyWave(WaveEngine engine, std::optional<Track> seed = std::nullopt);
    void stopMyWave();
    QCoro::Task<> setWaveEngine(WaveEngine engine);
    QCoro::Task<> toggleWaveSource(TrackSource source);
    QCoro::Task<> configureWave(QString mode);
    QCoro::Task<> resetWaveProfile();

    bool hasSleepTimer() const { return m_sleepEnd.has_value(); }
    std::optional<qint64> sleepTimerRemainingMs() const;
    bool stopAtEndOfTrack() const { return m_stopAtEndOfTrack; }

    // ---- playback
    QCoro::Task<> playTrack(Track track, PlayOptions options = {});
    QCoro::Task<> playTrack(const SoundCloudTrack& track, PlayOptions options = {});
    QCoro::Task<> playOrPause();
    QCoro::Task<> play(bool fromJam = false);
    QCoro::Task<> resume() { return play(true); }
    QCoro::Task<> pause(bool fromJam = false);
    QCoro::Task<> next();
    QCoro::Task<> previous();
    QCoro::Task<> seek(qint64 positionMs, bool fromJam = false);
    void stop();

    void setVolume(double volume);
    QCoro::Task<> setPlaybackRate(double rate, bool remember = false);
    QCoro::Task<> setBpm(double bpm) { return setPlaybackRate(bpm / 120.0, false); }
    void toggleShuffle();
    void toggleRepeat();

    // ---- queue
    void addToQueue(const Track& track);
    void addToQueue(const SoundCloudTrack& track) { addToQueue(Track::fromSoundCloud(track)); }
    // Items that are neither a Track nor a SoundCloudTrack are ignored.
    void addToQueue(const QVariant& item);
    QCoro::Task<> addAllToQueue(const TrackList& tracks);
    QCoro::Task<> addAllToQueue(const QVariantList& items);
    QCoro::Task<> playNextTrack(const Track& track);
    QCoro::Task<> removeFromQueue(int index);
    void reorderQueue(int from, int to);
    void shuffleQueue();
    void clearQueue();
    // Records the dislike through the hook, then removes the entry (the one at `index` when it holds
    // the track, else the first with its id).
    QCoro::Task<> dislikeTrackFromQueue(int index, Track track);

    // ---- sleep timer
    void startSleepTimer(qint64 durationMs);
    void startSleepTimerAtEndOfTrack();
    void cancelSleepTimer();

    // ---- streams
    QCoro::Task<> setStreamOverrideSource(std::optional<TrackSource> source);

    // ---- collaborators wired by the service tree
    void setJamBridge(std::shared_ptr<JamBridge> jam) { m_jam = std::move(jam); }
    void setWaveHooks(std::shared_ptr<WaveHooks> wave) { m_wave = std::move(wave); }
    // Dislikes a track (favourites, wave recommender, service feedback).
    void setDislikeHook(std::function<QCoro::Task<>(Track)> hook) { m_dislikeHook = std::move(hook); }
    // Wave mode as the wave service sets it.
    void setWaveState(bool on, WaveEngine engine, const QString& mode);
    // Receives the equalizer's filter chain; kept and re-applied to every engine.
    void setAudioFilter(const QString& chain);
    QString audioFilter() const { return m_audioFilter; }

    // Callbacks run after every change notification (track, play state, buffering, every position
    // update). The returned id removes it again.
    int addListener(std::function<void()> callback);
    void removeListener(int id);

    // Writes the queue, index and position now.
    void savePlaybackState();

Q_SIGNALS:
    void isPlayingChanged(bool playing);
    void isBufferingChanged(bool buffering);
    // Each begin and end of buffering, once per change.
    void bufferingStreamChanged(bool buffering);
    void positionChanged();
    void durationChanged();
    void volumeChanged();
    void playbackRateChanged();
    void currentTrackChanged();
    void queueChanged();
    // A track finished playing to its end.
    void trackCompleted(const sorvane::Track& track);
    void playbackError(const QString& message);
    // A track's stream opened and plays (`choice` is where it came from; its address is not to be logged).
    void streamOpened(const sorvane::Track& track, const sorvane::StreamChoice& choice);

private:
    struct OpenResult {
        bool ok = false;
        QString error;
    };
    struct OpenWaiter {
        std::coroutine_handle<> handle;
        OpenResult* result = nullptr;
        QTimer* deadline = nullptr;  // owned by the service, deleted once settled
    };
    // Awaits the engine's answer to one open; resumed by settleOpen().
    // Made with a constructor, not braces: see HttpRequestOptions (g++ 12 and aggregate temporaries in
    // co_await).
    struct OpenAwaiter {
        OpenAwaiter(AudioPlayerService* self, quint64 serial, int timeoutMs)
            : self(self), serial(serial), timeoutMs(timeoutMs) {}
        AudioPlayerService* self;
        quint64 serial;
        int timeoutMs;
        OpenResult result;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        OpenResult await_resume() const { return result; }
    };
    void settleOpen(quint64 serial, bool ok, const QString& error);
    void settleAllOpens(const QString& error, quint64 except = 0);

    // `freshStream`: the cached address already failed, resolve anew.
    QCoro::Task<> startPlayback(Track track, PlayOptions options, quint64 generation, bool freshStream = false);
    QCoro::Task<> playInRoom(Track track, PlayOptions options);
    QCoro::Task<> playIndex(int index, bool fromWave = false);
    QCoro::Task<> onCompleted(quint64 serial);
    QCoro::Task<bool> fadeTo(double factor, quint64 fadeGeneration);
    bool fadeEnabled() const;
    int fadeDurationMs() const;
    void applyEngineVolume();
    void setPlaying(bool playing);
    void setBuffering(bool buffering);
    void setCurrent(int index, std::optional<Track> track);
    void notify();
    void notifyPosition();
    void onEnginePosition(double seconds);
    void onEngineEnded(quint64 serial, MpvEngine::EndReason reason, const QString& error);
    void failPlayback(const QString& message);
    void updateNowPlayingState();
    void updateNowPlayingTrack();
    void sleepCheck();
    void loadSavedState();
    void clampIndex();

    static AudioPlayerService* s_instance;

    Options m_options;
    std::unique_ptr<MpvEngine> m_engine;
    std::shared_ptr<StreamResolver> m_resolver;
    std::shared_ptr<JamBridge> m_jam;
    std::shared_ptr<WaveHooks> m_wave;
    std::function<QCoro::Task<>(Track)> m_dislikeHook;

    TrackList m_queue;
    int m_currentIndex = -1;
    std::optional<Track> m_currentTrack;
    std::optional<WaveformData> m_waveform;
    bool m_isPlaying = false;
    bool m_isBuffering = false;
    qint64 m_positionUs = 0;
    qint64 m_durationUs = 0;
    double m_volume = 100.0;
    double m_fadeFactor = 1.0;
    double m_rate = 1.0;
    bool m_shuffle = false;
    bool m_repeatOne = false;
    std::optional<TrackSource> m_streamOverride;
    QString m_audioFilter;

    bool m_waveMode = false;
    WaveEngine m_waveEngine = WaveEngine::sorvane;
    QString m_waveModeName = QStringLiteral("balanced");

    std::optional<QDateTime> m_sleepEnd;
    QTimer m_sleepTimer;
    bool m_stopAtEndOfTrack = false;

    quint64 m_playGeneration = 0;
    quint64 m_seekGeneration = 0;  // the start a seek came in before its stream was opened
    quint64 m_pausedGeneration = 0;  // the start the user paused (0: none); its stream opens paused
    quint64 m_fadeGeneration = 0;
    quint64 m_activeSerial = 0;      // engine serial of the current track's stream
    bool m_currentFromWave = false;
    bool m_retryAllowed = false;
    bool m_opening = false;          // the active serial has not finished opening     // the current stream may be retried once through the fallback

    QElapsedTimer m_lastPositionNotify;
    QTimer m_positionTimer;
    QTimer m_saveTimer;
    QElapsedTimer m_sinceSave;

    QHash<quint64, OpenWaiter> m_openWaiters;
    QHash<int, std::function<void()>> m_listeners;
    // Shared with suspended operations so they can tell that the player is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_nextListenerId = 1;
};

}  // namespace sorvane

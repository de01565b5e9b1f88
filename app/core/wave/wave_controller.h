#pragma once

#include "core/platform/observable_service.h"
#include "core/player/audio_player_service.h"
#include "core/player/player_hooks.h"
#include "core/wave/wave_catalog.h"
#include "core/wave/wave_profile.h"
#include "core/wave/wave_recommender.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace sorvane {

class FavoriteArtistsManager;
class FavoritesManager;
class YandexMusicApi;

// My Wave: keeps the player's queue filled while wave mode is on, from the Yandex Music personal
// stream or from the own engine, remembers what this wave has played so nothing repeats, and learns
// the listening profile from what the wave plays, finishes, skips and what is disliked. The player's
// wave operations (AudioPlayerService::startMyWave …) are carried out here.
//
// Every operation that changes what the wave should be bumps the wave generation; a start or a
// top-up applies its result only while the generation is still the one it began with.
class WaveController : public sorvane::ObservableService, public WaveHooks {
    Q_OBJECT
public:
    static constexpr const char* kEngineKey = "sorvane_wave_engine";
    static constexpr const char* kModeKey = "sorvane_wave_mode";
    static constexpr const char* kSourcesKey = "sorvane_wave_sources";
    // Top-ups ask for this many tracks.
    static constexpr int kBatchSize = 10;

    // Reads the stored wave settings and the learned profile. `catalog` serves the own engine's
    // searches; `yandex` the personal stream (either may be missing).
    WaveController(std::shared_ptr<WaveCatalog> catalog, YandexMusicApi* yandex, QObject* parent = nullptr);
    ~WaveController() override;

    // Installs this controller as the player's wave hooks and dislike hook, and hands it the stored
    // engine and mode. The player must outlive the attachment (detach() or destruction undoes it).
    void attach(AudioPlayerService* player);
    void detach();
    AudioPlayerService* player() const { return m_player; }

    void setStores(FavoritesManager* favorites, FavoriteArtistsManager* artists);
    void setYandex(YandexMusicApi* yandex);
    void setRecommenderDeadlineMs(int ms) { m_recommender.setDeadlineMs(ms); }

    // ---- the player's wave operations
    QCoro::Task<> startMyWave(WaveEngine engine, std::optional<Track> seed) override;
    void stopMyWave() override;
    QCoro::Task<> setWaveEngine(WaveEngine engine) override;
    QCoro::Task<> toggleWaveSource(TrackSource source) override;
    QCoro::Task<> configureWave(QString mode) override;
    QCoro::Task<> resetWaveProfile() override;
    QList<TrackSource> waveSources() const override;

    // ---- WaveHooks
    QCoro::Task<> topUp() override;
    QCoro::Task<> fillAtEnd() override;
    void trackPlayed(const Track& track) override;

    // Records a dislike: the profile's disliked set, the library's dislike, the personal stream's
    // feedback for Yandex tracks.
    QCoro::Task<> dislike(Track track);

    bool isWaveMode() const { return m_player && m_player->isWaveMode(); }
    WaveEngine engine() const { return m_engine; }
    QString mode() const { return m_mode; }
    quint64 generation() const { return m_generation; }
    // Ids, track keys and family keys of what this wave has played.
    const QSet<QString>& playedSet() const { return m_played; }
    const WaveProfile& profile() const { return m_profile; }
    WaveRecommender& recommender() { return m_recommender; }

    static QString engineName(WaveEngine engine);

Q_SIGNALS:
    void topUpFinished();

private:
    void saveSettings() const;
    void loadSettings();
    void publish();
    void forgetPlayed() { m_played.clear(); }
    void markPlayed(const Track& track);
    bool isPlayedOrQueued(const Track& track, bool includeQueue) const;
    bool isDisliked(const Track& track) const;
    QList<Track> fresh(const QList<Track>& tracks, bool includeQueue) const;
    std::optional<Track> pickSeed(const std::optional<Track>& seed) const;
    // Tracks for the wave after `seed` by the current engine; the own engine when the stream has none.
    QCoro::Task<QList<Track>> nextBatch(std::optional<Track> seed, QString lastYandexId);
    QCoro::Task<QList<Track>> ownBatch(std::optional<Track> seed, bool includeQueue);
    QCoro::Task<> refillAfterCurrent(quint64 generation);
    QCoro::Task<> runTopUp(quint64 generation);
    FavoritesManager& favorites() const;

    QPointer<AudioPlayerService> m_player;
    std::shared_ptr<WaveCatalog> m_catalog;
    QPointer<YandexMusicApi> m_yandex;
    FavoritesManager* m_favorites = nullptr;
    WaveProfile m_profile;
    WaveRecommender m_recommender;
    WaveEngine m_engine = WaveEngine::yandex;
    QString m_mode = QStringLiteral("balanced");
    QList<TrackSource> m_sources;
    quint64 m_generation = 0;
    QSet<QString> m_played;
    bool m_toppingUp = false;
    // The wave track now playing, to tell finished tracks from skipped ones.
    std::optional<Track> m_lastWaveTrack;
    bool m_lastCompleted = false;
    QElapsedTimer m_lastStarted;
    QMetaObject::Connection m_completedConnection;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sorvane

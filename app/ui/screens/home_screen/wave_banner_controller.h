#pragma once

#include "core/models/soundcloud_track.h"
#include "core/models/track.h"
#include "core/player/audio_player_service.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

namespace sorvane {

class FavoritesManager;

// The My Wave banner and the quick wave button of the home screen: what they show of the player's
// wave, and their taps. The own engine cannot be started from here yet: its start answers with a
// notice. A running wave can always be stopped, and an engine chip never starts the own engine.
class WaveBannerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The home screen's trending chart (SoundCloudTrack values).
    Q_PROPERTY(QVariantList trendingTracks READ trendingTracks WRITE setTrendingTracks NOTIFY trendingChanged)
    Q_PROPERTY(bool waveOn READ waveOn NOTIFY changed)
    Q_PROPERTY(bool ownEngine READ ownEngine NOTIFY changed)
    Q_PROPERTY(QString waveMode READ waveMode NOTIFY changed)
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString quickTooltip READ quickTooltip NOTIFY changed)
    // At most three cover addresses (empty where a candidate has none) and the strip's width.
    Q_PROPERTY(QStringList artworkUrls READ artworkUrls NOTIFY changed)
    Q_PROPERTY(int stripWidth READ stripWidth NOTIFY changed)

public:
    static constexpr int kNoticeMs = 3000;
    static constexpr int kResetNoticeMs = 2000;

    explicit WaveBannerController(QObject* parent = nullptr);
    ~WaveBannerController() override;

    // The player and the liked tracks read; the process's ones when not set.
    void setPlayer(AudioPlayerService* player);
    void setFavorites(FavoritesManager* favorites);

    // The track a wave starts from: the current track, else the last liked one, else the first of
    // the chart; none when all three are missing.
    static std::optional<Track> seed(const std::optional<Track>& current, const QList<Track>& liked,
                                     const QList<SoundCloudTrack>& trending);
    // The covers of the strip: the current track, four liked, four from the chart.
    static QList<Track> artworkCandidates(const std::optional<Track>& current, const QList<Track>& liked,
                                          const QList<SoundCloudTrack>& trending);
    static int stripWidthFor(int candidates);
    std::optional<Track> currentSeed() const;

    Q_INVOKABLE void tapBanner();
    Q_INVOKABLE void tapQuick();
    // Starts the Yandex wave; one that cannot start says why (no answer, or no tracks).
    QCoro::Task<> startYandexWave(std::optional<Track> seed);
    Q_INVOKABLE void chooseEngine(bool own);
    Q_INVOKABLE void toggleSource(int source);
    // "mode:<name>" or "action:reset".
    Q_INVOKABLE void selectMenuItem(const QString& value);
    Q_INVOKABLE bool isSourceSelected(int source) const;
    Q_INVOKABLE QString sourceName(int source) const;

    QVariantList trendingTracks() const;
    void setTrendingTracks(const QVariantList& tracks);
    void setTrending(const QList<SoundCloudTrack>& tracks);
    bool waveOn() const;
    bool ownEngine() const;
    QString waveMode() const;
    QVariantList sources() const;
    QString title() const;
    QString subtitle() const;
    QString quickTooltip() const;
    QStringList artworkUrls() const;
    int stripWidth() const { return stripWidthFor(int(artworkUrls().size())); }

Q_SIGNALS:
    void trendingChanged();
    void changed();
    // A floating notice (the own engine is not available).
    void notice(const QString& text, int durationMs);
    // The notice after a reset of the learned taste (not floating).
    void resetNotice(const QString& text, int durationMs);

private:
    AudioPlayerService* player() const;
    FavoritesManager& favorites() const;
    QList<Track> liked() const;
    void showUnavailable();
    // Emits changed() only when a value the banner shows differs from the last one.
    void refresh();
    QString snapshot() const;

    QPointer<AudioPlayerService> m_player;
    FavoritesManager* m_favorites = nullptr;
    QList<SoundCloudTrack> m_trending;
    QString m_last;
    QList<QMetaObject::Connection> m_connections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sorvane

#pragma once

#include "core/web_clients/soundcloud_api.h"
#include "core/models/track.h"
#include "core/platform/observable_service.h"
#include "core/wave/wave_catalog.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class FavoriteArtistsManager;
class FavoritesManager;
class HitmoApi;
class SpotifyApi;
class YandexMusicApi;
class YouTubeMusicApi;

// One row of the home screen: an id that picks its title, a stored title and subtitle (used as they
// stand for ids without a fixed pair), an icon name and its tracks.
struct RecommendationSection {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QVariantList tracks READ tracksVariant)

public:
    QString id;
    QString title;
    QString subtitle;
    QString icon;
    TrackList tracks;

    Q_INVOKABLE QString localizedTitle(bool english) const;
    Q_INVOKABLE QString localizedSubtitle(bool english) const;
    QVariantList tracksVariant() const;
};

// The personal sections of the home screen, built from the liked tracks, the followed artists, the
// learned wave profile and the user's SoundCloud playlists, searching the services for related
// material. A load reuses sections younger than 10 minutes unless forced; a user with nothing liked
// or followed gets a trending starter section.
class HomeRecommendationsService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sectionsVariant NOTIFY changed)

public:
    static constexpr int kTracksPerSection = 15;
    static constexpr qint64 kFreshForMs = 10 * 60 * 1000;
    static constexpr int kDefaultSectionTimeoutMs = 15000;

    HomeRecommendationsService(HitmoApi* hitmo, std::optional<SoundCloudApi> soundCloud, SpotifyApi* spotify,
                               YandexMusicApi* yandex, YouTubeMusicApi* youTube, QObject* parent = nullptr);
    ~HomeRecommendationsService() override;

    QCoro::Task<> loadRecommendations(bool forceRefresh = false);

    QList<RecommendationSection> sections() const { return m_sections; }
    QVariantList sectionsVariant() const;
    bool isLoading() const { return m_loading; }
    // Sections a load without force keeps as they are.
    bool isFresh() const;

    // The stores read; the process-wide ones when not set.
    void setStores(FavoritesManager* favorites, FavoriteArtistsManager* artists);
    // The limit of each section's build.
    void setSectionTimeoutMs(int ms) { m_sectionTimeoutMs = ms; }
    // The clock of the freshness rule (milliseconds since the epoch).
    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }

    // Russian only, as the home screen shows them in both languages.
    static const char* playlistsTitle();
    static const char* playlistsSubtitle();
    static const char* starterTitle();
    static const char* starterSubtitle();

private:
    QCoro::Task<QList<Track>> personalMix();
    QCoro::Task<QList<Track>> likedBased();
    QCoro::Task<QList<Track>> favoriteArtists();
    QCoro::Task<QList<Track>> playlistsBased();
    QCoro::Task<QList<Track>> trending();
    // Keeps tracks that are not disliked, not liked already (when `skipLiked`), each recording once,
    // interleaving the lists so that no single source or artist fills the row.
    QList<Track> blend(const QList<QList<Track>>& lists, bool skipLiked) const;
    FavoritesManager& favorites() const;
    FavoriteArtistsManager& artists() const;
    qint64 now() const;

    std::optional<SoundCloudApi> m_soundCloud;
    HitmoApi* m_hitmo;
    QPointer<SpotifyApi> m_spotify;
    QPointer<YandexMusicApi> m_yandex;
    YouTubeMusicApi* m_youTube;
    std::shared_ptr<ServiceWaveCatalog> m_catalog;
    FavoritesManager* m_favorites = nullptr;
    FavoriteArtistsManager* m_artists = nullptr;
    QList<RecommendationSection> m_sections;
    bool m_loading = false;
    std::optional<qint64> m_builtAtMs;
    // Searches of the running load that did not answer in time.
    int m_lateAnswers = 0;
    int m_sectionTimeoutMs = kDefaultSectionTimeoutMs;
    std::function<qint64()> m_now;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::RecommendationSection)

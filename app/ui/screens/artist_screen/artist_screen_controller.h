#pragma once

#include "core/platform/http_client.h"
#include "core/models/soundcloud_user.h"
#include "core/models/track.h"
#include "core/models/track_source.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

namespace sorvane {

class FavoriteArtistsManager;

// The artist page's state: the artist record, its popular tracks and the actions on them. The tracks
// come from the service the artist was opened from (Yandex Music, Spotify, or SoundCloud for every
// other source), with one fallback to a Yandex Music track search; answers of different services are
// never merged. Every request has its own time limit and yields nothing when it fails or runs over.
// Closing the page (destroying this object) drops any answer still on its way.
class ArtistScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name NOTIFY inputsChanged)
    Q_PROPERTY(int source READ sourceValue NOTIFY inputsChanged)
    Q_PROPERTY(qint64 artistId READ artistId NOTIFY inputsChanged)
    Q_PROPERTY(QVariant artist READ artistValue NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool verified READ verified NOTIFY changed)
    Q_PROPERTY(QString followersText READ followersText NOTIFY changed)
    Q_PROPERTY(QVariantList tracks READ tracksValue NOTIFY changed)
    Q_PROPERTY(int trackCount READ trackCount NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool showSupport READ showSupport NOTIFY changed)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(qint64 favoriteId READ favoriteId NOTIFY favoriteChanged)

public:
    enum class Plan { Yandex, Spotify, SoundCloud };

    // Time limits of the single requests, in ms.
    static constexpr int kYandexArtistsLimitMs = 2800;
    static constexpr int kYandexTracksLimitMs = 3200;
    static constexpr int kSpotifyTracksLimitMs = 3000;
    static constexpr int kSoundCloudUserLimitMs = 2600;
    static constexpr int kSoundCloudTracksLimitMs = 3000;
    static constexpr int kYandexFallbackLimitMs = 2500;

    // Settings key of the Spotify web site that artist links point to (scheme and host).
    static constexpr const char* kSpotifyWebHostKey = "sorvane_spotify_web_host";
    static constexpr const char* kDefaultSpotifyWebHost = "https://open.spotify.com";

    explicit ArtistScreenController(QObject* parent = nullptr);
    ~ArtistScreenController() override;

    // ---- rules
    // The name the page is about: `name` trimmed, else the record's username trimmed, else "Artist"/"Артист".
    static QString displayBase(const QString& name, const std::optional<SoundCloudUser>& artist, bool english);
    // What is searched for: a non-empty `name` as it is (trimmed), else the first credited name of the
    // display base.
    static QString queryFor(const QString& name, const std::optional<SoundCloudUser>& artist, bool english);
    static bool artistMatches(const Track& track, const QString& query);
    // The tracks that match the query, or all of them when none does.
    static TrackList matchingOrAll(const TrackList& tracks, const QString& query);
    // Empty for no record or no followers; "999 followers", "1.5K followers", "2.3M followers".
    static QString formatFollowers(const std::optional<SoundCloudUser>& artist, bool english);
    static QString artistUrl(const std::optional<SoundCloudUser>& artist, const QString& name, TrackSource source,
                             qint64 artistId);
    static Plan planFor(TrackSource source, const std::optional<SoundCloudUser>& artist);
    // Only http(s) addresses with a host leave the application.
    static bool isOpenableUrl(const QString& address);

    // ---- state
    QString name() const { return m_name; }
    int sourceValue() const { return static_cast<int>(m_source); }
    TrackSource source() const { return m_source; }
    qint64 artistId() const { return m_artistId; }
    const std::optional<SoundCloudUser>& artist() const { return m_artist; }
    QVariant artistValue() const { return m_artist ? QVariant::fromValue(*m_artist) : QVariant(); }
    QString displayName() const { return m_artist ? m_artist->username : m_name; }
    QString avatarUrl() const { return m_artist ? m_artist->avatarUrl : QString(); }
    bool verified() const { return m_artist && m_artist->verified; }
    QString followersText() const;
    const TrackList& tracks() const { return m_tracks; }
    QVariantList tracksValue() const;
    int trackCount() const { return static_cast<int>(m_tracks.size()); }
    bool isLoading() const { return m_isLoading; }
    QString error() const { return m_error; }
    bool showSupport() const;
    // The id the favourite button reads and toggles: the record's, else the one the page was opened with.
    qint64 favoriteId() const { return m_artist ? m_artist->id : m_artistId; }
    bool isFavorite() const;
    // The query of the last load.
    QString lastQuery() const { return m_lastQuery; }
    QString currentArtistUrl() const { return artistUrl(m_artist, m_name, m_source, m_artistId); }

    // The favourite-artist store the page reads; the service tree's (else the process's) unless set.
    void setFavorites(FavoriteArtistsManager* favorites);

    // ---- actions
    // Sets the inputs and starts the first load. `artist` is a SoundCloudUser or null.
    Q_INVOKABLE void open(const QString& name, const QVariant& artist, int source, qint64 artistId);
    void open(const QString& name, const std::optional<SoundCloudUser>& artist, TrackSource source, qint64 artistId);
    // Loads again (the error state's Retry); nothing while a load runs.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void playAll();
    Q_INVOKABLE void shuffle();
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void addAllToQueue();
    // The "More options" menu: [{value, text, icon}].
    Q_INVOKABLE QVariantList menuItems() const;
    Q_INVOKABLE void runMenuItem(const QString& value);
    // Opens the artist's page on its service in the browser (Support, Open in browser).
    Q_INVOKABLE bool openArtistPage();

Q_SIGNALS:
    void inputsChanged();
    void changed();
    void favoriteChanged();
    // A floating notice; `replace` removes the one on screen first.
    void notice(const QString& text, int durationMs);
    // The whole load is over (tracks, no tracks or error), for tests and the journey.
    void loadFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<> loadYandex(QString query, std::shared_ptr<bool> alive);
    QCoro::Task<> loadSpotify(QString query, std::shared_ptr<bool> alive);
    QCoro::Task<> loadSoundCloud(QString query, std::shared_ptr<bool> alive);
    void finish(TrackList tracks);
    FavoriteArtistsManager* favorites() const;
    bool english() const;

    QString m_name;
    TrackSource m_source = TrackSource::soundCloud;
    qint64 m_artistId = 0;
    std::optional<SoundCloudUser> m_artist;
    TrackList m_tracks;
    bool m_isLoading = true;
    QString m_error;
    NetworkFailureWatch m_network;
    QString m_lastQuery;
    QPointer<FavoriteArtistsManager> m_favorites;
    QMetaObject::Connection m_favoritesConnection;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sorvane

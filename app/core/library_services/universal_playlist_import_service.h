#pragma once

#include "core/web_clients/web_service_hosts.h"
#include "core/models/track_source.h"
#include "core/models/universal_imported_playlist.h"
#include "core/platform/observable_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace sorvane {

struct YouTubeVideo;

class CollectionFile;

// Imports the public playlists of other services from their links and keeps them, newest first, in a
// file of their own ("sorvane_universal_imported_playlists_v1.json", see CollectionFile). Each service is reached at a host taken from the settings (real defaults), so
// tests point them at loopback fakes.
class UniversalPlaylistImportService : public sorvane::ObservableService {
    Q_OBJECT

public:
    static constexpr const char* kPlaylistsKey = "sorvane_universal_imported_playlists_v1";
    // Service hosts ("scheme://host[:port]").
    // The same setting the YouTube web client reads.
    static constexpr const char* kYouTubeHostKey = WebServiceHosts::kYouTubeKey;
    static constexpr const char* kSoundCloudWebHostKey = "sorvane_soundcloud_web_host";
    static constexpr const char* kDeezerApiHostKey = "sorvane_import_deezer_api_host";
    static constexpr const char* kYandexApiHostKey = "sorvane_import_yandex_api_host";
    static constexpr const char* kSpotifyWebHostKey = "sorvane_import_spotify_web_host";
    static constexpr const char* kAppleMusicHostKey = "sorvane_import_apple_music_host";
    static constexpr const char* kVkHostKey = "sorvane_import_vk_host";
    static constexpr int kMaxYouTubePages = 25;

    enum class Platform { YouTube, Deezer, Yandex, Spotify, AppleMusic, SoundCloud, Vk };

    explicit UniversalPlaylistImportService(QObject* parent = nullptr);
    ~UniversalPlaylistImportService() override;

    static UniversalPlaylistImportService& instance();
    static void resetInstance();

    QCoro::Task<> init();

    // Newest import first; a copy.
    QList<UniversalImportedPlaylist> playlists() const { return m_playlists; }

    // The service a link belongs to. The source enumeration has no member for Deezer and Apple
    // Music; their playlists are the product's own imports (`sorvane`).
    static std::optional<TrackSource> detectPlatform(const QString& link);
    static std::optional<Platform> detectService(const QString& link);

    // std::nullopt for an empty or unrecognised link and on every failure (logged).
    QCoro::Task<std::optional<UniversalImportedPlaylist>> importPlaylist(QString link);

    // The tracks of one page of a YouTube playlist, as an import lists them.
    static QList<Track> youTubeTracks(const QJsonObject& answer);
    static QList<Track> youTubeTracks(const QList<YouTubeVideo>& videos);
    // Parsers of the services' answers; std::nullopt when the answer holds no playlist.
    static std::optional<UniversalImportedPlaylist> parseDeezerPlaylist(const QJsonObject& answer);
    static std::optional<UniversalImportedPlaylist> parseYandexPlaylist(const QJsonObject& answer);
    static std::optional<UniversalImportedPlaylist> parseSpotifyEmbed(const QByteArray& html);
    static std::optional<UniversalImportedPlaylist> parseAppleMusicPage(const QByteArray& html);
    static std::optional<UniversalImportedPlaylist> parseSoundCloudPage(const QByteArray& html);
    static std::optional<UniversalImportedPlaylist> parseVkPage(const QByteArray& html);

private:
    QCoro::Task<std::optional<UniversalImportedPlaylist>> load(Platform platform, QUrl link);
    QCoro::Task<std::optional<UniversalImportedPlaylist>> loadYouTube(const QUrl& link);
    QCoro::Task<std::optional<UniversalImportedPlaylist>> loadDeezer(const QUrl& link);
    QCoro::Task<std::optional<UniversalImportedPlaylist>> loadYandex(const QUrl& link);
    QCoro::Task<std::optional<UniversalImportedPlaylist>> loadSpotify(const QUrl& link);
    QCoro::Task<std::optional<UniversalImportedPlaylist>> loadPage(const QUrl& link, const char* hostKey,
                                                                  const QString& defaultHost, Platform platform);
    void save();

    QNetworkAccessManager* client();

    QNetworkAccessManager* m_client = nullptr;
    QList<UniversalImportedPlaylist> m_playlists;
    bool m_initialized = false;
    std::unique_ptr<CollectionFile> m_file;
};

}  // namespace sorvane

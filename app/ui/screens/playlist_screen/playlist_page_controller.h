#pragma once

#include "core/models/soundcloud_playlist.h"
#include "core/models/track.h"
#include "ui/shell/navigation_service.h"
#include "ui/screens/playlist_screen/playlist_page_cloud.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <memory>
#include <optional>

namespace sorvane {

// The state and actions of a playlist page: a SoundCloud playlist of the library (shown at once,
// then replaced by the full playlist once SoundCloud sends it with tracks) or a playlist of any
// service handed over with a track loader. Both pages count, play, queue, download and publish the
// same derived track list; the service page adds its own cover and, for the user's own cloud
// playlist, edit and delete. Nothing is kept beyond the page's life; work started in a service
// (a download, a publish, a deletion) goes on after the page closed, without a message.
class PlaylistPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isService READ isService NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString ownerText READ ownerText NOTIFY changed)
    Q_PROPERTY(int source READ source NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    // The cover to show: the picked file, the caller's address, the first track's artwork, or empty.
    Q_PROPERTY(QString coverAddress READ coverAddress NOTIFY changed)
    Q_PROPERTY(bool coverIsLocalFile READ coverIsLocalFile NOTIFY changed)
    Q_PROPERTY(QString customCover READ customCover NOTIFY changed)
    Q_PROPERTY(QVariantList tracks READ trackValues NOTIFY changed)
    Q_PROPERTY(int trackCount READ trackCount NOTIFY changed)
    Q_PROPERTY(QString metaLine READ metaLine NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool grid READ grid WRITE setGrid NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY servicesChanged)
    Q_PROPERTY(bool fullyDownloaded READ fullyDownloaded NOTIFY servicesChanged)
    Q_PROPERTY(QString downloadLabel READ downloadLabel NOTIFY servicesChanged)
    Q_PROPERTY(bool hasOwnPlaylist READ hasOwnPlaylist NOTIFY servicesChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY servicesChanged)
    Q_PROPERTY(bool publishing READ publishing NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)

public:
    enum class Tone { Info, Progress, Error, Success };
    Q_ENUM(Tone)

    static constexpr int kQueueSnackMs = 2000;
    static constexpr int kProgressSnackMs = 2000;
    static constexpr int kResultSnackMs = 3000;

    explicit PlaylistPageController(QObject* parent = nullptr);
    ~PlaylistPageController() override;

    // One of the two, once, right after the page is made; each starts the page's loads.
    void openSoundCloud(const SoundCloudPlaylist& playlist);
    void openService(const ServicePlaylistRequest& request);
    // The same from QML with the navigation signal's argument.
    Q_INVOKABLE void openSoundCloudValue(const QVariant& playlist);
    Q_INVOKABLE void openServiceValue(const QVariant& request);

    bool isService() const { return m_service.has_value(); }
    QString title() const;
    QString ownerText() const;
    int source() const;
    QString description() const;
    QString coverAddress() const;
    bool coverIsLocalFile() const;
    QString customCover() const { return m_customCover; }
    const TrackList& tracks() const { return m_tracks; }
    QVariantList trackValues() const;
    int trackCount() const { return int(m_tracks.size()); }
    QString metaLine() const;
    bool loading() const { return m_loading; }
    QString loadError() const { return m_loadError; }
    bool grid() const { return m_grid; }
    void setGrid(bool grid);
    QString downloadJobId() const;
    bool downloading() const;
    bool fullyDownloaded() const;
    QString downloadLabel() const;
    bool hasOwnPlaylist() const { return ownPlaylistId().has_value(); }
    // Delete is offered only on a page that shows one of the product's own playlists.
    bool canDelete() const;
    bool publishing() const { return m_publishing; }
    bool deleting() const { return m_deleting; }
    std::optional<QString> ownPlaylistId() const;

    Q_INVOKABLE void playAll();
    Q_INVOKABLE void addAllToQueue();
    Q_INVOKABLE void shuffleAll();
    Q_INVOKABLE void toggleDownload();
    Q_INVOKABLE void saveToSorvane();
    Q_INVOKABLE void startPublish() { publish(); }
    Q_INVOKABLE void changeCover() { pickCover(); }
    Q_INVOKABLE void editPlaylist();
    // Asks the view to confirm (confirmDeleteRequested); the deletion starts on confirmDelete().
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void confirmDelete() { deleteOwnPlaylist(); }
    // After a failed load: the loader (or SoundCloud) is asked again.
    Q_INVOKABLE void retry();

    // The awaitable halves (tests wait on them).
    QCoro::Task<> load();
    QCoro::Task<> publish();
    QCoro::Task<> pickCover();
    QCoro::Task<> setCustomCover(QString path);
    QCoro::Task<bool> deleteOwnPlaylist();

    // The SoundCloud client the page reads (the service tree's when none is set).
    using SoundCloudReader = std::function<QCoro::Task<std::optional<SoundCloudPlaylist>>(qint64)>;
    static void setSoundCloudReader(SoundCloudReader reader);

Q_SIGNALS:
    void changed();
    // The offline store or the own playlists changed.
    void servicesChanged();
    void snackBar(const QString& text, int durationMs, sorvane::PlaylistPageController::Tone tone);
    void closeRequested();
    void confirmDeleteRequested(const QString& title);

private:
    void start();
    void setTracks(TrackList tracks);
    QCoro::Task<> loadCover();
    QCoro::Task<> loadSoundCloud();
    QCoro::Task<> loadService();
    bool english() const;
    QString failedLoadText() const;

    std::optional<SoundCloudPlaylist> m_soundCloud;
    std::optional<ServicePlaylistRequest> m_service;
    TrackList m_tracks;
    bool m_loading = true;
    QString m_loadError;
    bool m_grid = false;
    QString m_customCover;
    bool m_publishing = false;
    bool m_deleting = false;
    bool m_started = false;
    // Each load is numbered; an older one that ends late changes nothing.
    quint64 m_loadGeneration = 0;
    std::unique_ptr<PlaylistPageCloud> m_cloud;
};

}  // namespace sorvane

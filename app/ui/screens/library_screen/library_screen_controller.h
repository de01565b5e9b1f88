#pragma once

#include "library_logic.h"
#include "library_sources.h"
#include "library_track_model.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <functional>
#include <optional>

namespace sorvane {

// The library page's state for QML: the five tabs' lists and chips, the search text they share, the
// load of the services' likes and playlists, and the actions of the cards, pills and pickers.
// Nothing of it is stored: each new screen starts from the defaults.
class LibraryScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(sorvane::LibraryTrackModel* likes READ likes CONSTANT)
    Q_PROPERTY(sorvane::LibraryTrackModel* downloads READ downloads CONSTANT)
    Q_PROPERTY(sorvane::LibraryTrackModel* localFiles READ localFiles CONSTANT)
    // [{label, count}] of the five tabs.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    // Chips: [{source (-1 for all), label, selected}].
    Q_PROPERTY(QVariantList likesChips READ likesChips NOTIFY changed)
    Q_PROPERTY(QVariantList downloadsChips READ downloadsChips NOTIFY changed)
    Q_PROPERTY(QVariantList playlistChips READ playlistChips NOTIFY changed)
    Q_PROPERTY(int likesFilter READ likesFilter NOTIFY changed)
    Q_PROPERTY(int downloadsFilter READ downloadsFilter NOTIFY changed)
    Q_PROPERTY(int playlistFilter READ playlistFilter NOTIFY changed)
    Q_PROPERTY(QString likesSort READ likesSort NOTIFY changed)
    Q_PROPERTY(QString downloadsSort READ downloadsSort NOTIFY changed)
    Q_PROPERTY(QString playlistSort READ playlistSort NOTIFY changed)
    // Cards: [{title, subtitle, coverUrl, source, tappable, editable, key}] in the grid's order.
    Q_PROPERTY(QVariantList playlistCards READ playlistCards NOTIFY changed)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY changed)
    // The hidden-playlists dialog's rows: [{key, title, subtitle, coverUrl, hidden}].
    Q_PROPERTY(QVariantList hiddenRows READ hiddenRows NOTIFY changed)
    // [{id, username, avatarUrl, followers, verified, source}], newest first.
    Q_PROPERTY(QVariantList artists READ artists NOTIFY changed)
    Q_PROPERTY(QString downloadsSummary READ downloadsSummary NOTIFY changed)
    Q_PROPERTY(bool yandexSignedIn READ yandexSignedIn NOTIFY changed)
    Q_PROPERTY(bool youTubeSignedIn READ youTubeSignedIn NOTIFY changed)

public:
    using SourcesFactory = std::function<LibrarySources*()>;

    explicit LibraryScreenController(QObject* parent = nullptr);
    ~LibraryScreenController() override;

    // Tests hand in their own sources; null restores the service tree's.
    static void setSourcesFactory(SourcesFactory factory);

    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool isLoading() const { return m_loadsInFlight > 0; }
    int loadsInFlight() const { return m_loadsInFlight; }
    LibraryTrackModel* likes() { return &m_likes; }
    LibraryTrackModel* downloads() { return &m_downloads; }
    LibraryTrackModel* localFiles() { return &m_local; }
    QVariantList tabs() const;
    QVariantList likesChips() const;
    QVariantList downloadsChips() const;
    QVariantList playlistChips() const;
    int likesFilter() const { return m_likesFilter ? int(*m_likesFilter) : -1; }
    int downloadsFilter() const { return m_downloadsFilter ? int(*m_downloadsFilter) : -1; }
    int playlistFilter() const { return m_playlistFilter ? int(*m_playlistFilter) : -1; }
    QString likesSort() const { return m_likesSort; }
    QString downloadsSort() const { return m_downloadsSort; }
    QString playlistSort() const { return m_playlistSort; }
    QVariantList playlistCards() const;
    int hiddenCount() const;
    QVariantList hiddenRows() const;
    QVariantList artists() const;
    QString downloadsSummary() const;
    bool yandexSignedIn() const { return m_seen.yandex; }
    bool youTubeSignedIn() const { return m_seen.youTube; }

    // The service lists of the last load (read by tests and the cards).
    const QList<SoundCloudPlaylist>& soundCloudPlaylists() const { return m_soundCloudPlaylists; }
    const QList<QJsonObject>& spotifyPlaylists() const { return m_spotifyPlaylists; }
    const QList<QJsonObject>& yandexPlaylists() const { return m_yandexPlaylists; }
    QList<library::PlaylistEntry> shownPlaylists() const { return m_cards; }

    // Starts a load of every signed-in service's likes and playlists; completes when all have ended.
    QCoro::Task<> loadLibrary();
    // The user's Refresh: loads again and says how it went.
    Q_INVOKABLE void refresh() { refreshByUser(); }
    QCoro::Task<> refreshByUser();

    Q_INVOKABLE void setLikesFilter(int source);
    Q_INVOKABLE void setDownloadsFilter(int source);
    Q_INVOKABLE void setPlaylistFilter(int source);
    Q_INVOKABLE void setLikesSort(const QString& id);
    Q_INVOKABLE void setDownloadsSort(const QString& id);
    Q_INVOKABLE void setPlaylistSort(const QString& id);
    // The sort menus' options: [{id, label}].
    Q_INVOKABLE QVariantList trackSortOptions() const;
    Q_INVOKABLE QVariantList playlistSortOptions() const;

    // Cards of the playlists tab, by their position in playlistCards.
    Q_INVOKABLE void openPlaylist(int card);
    Q_INVOKABLE void downloadPlaylist(int card);
    Q_INVOKABLE void hidePlaylist(int card);
    // The editor of an own (cloud or offline) playlist's card.
    Q_INVOKABLE void editPlaylist(int card);
    Q_INVOKABLE void toggleHidden(const QString& key);
    Q_INVOKABLE void unhideAll();

    Q_INVOKABLE void openArtist(int index);
    Q_INVOKABLE void removeArtist(qint64 id);
    Q_INVOKABLE void clearDownloads();
    Q_INVOKABLE void refreshLocalFiles() { rescanLocalFiles(); }
    QCoro::Task<> rescanLocalFiles();
    QCoro::Task<> pickLocalFiles();
    QCoro::Task<> pickLocalFolder();
    Q_INVOKABLE void addLocalFiles() { pickLocalFiles(); }
    Q_INVOKABLE void addLocalFolder() { pickLocalFolder(); }
    // Imports without a picker (the pickers' second half; also the journey's way in).
    QCoro::Task<> importFolder(QString path);
    QCoro::Task<> importFiles(QStringList paths);

    Q_INVOKABLE void signInYandex();
    Q_INVOKABLE void signInYouTube();
    Q_INVOKABLE void createPlaylist();
    Q_INVOKABLE void importPlaylist();
    Q_INVOKABLE void showHiddenPlaylists();

Q_SIGNALS:
    void selectedTabChanged();
    void searchTextChanged();
    void loadingChanged();
    void changed();
    void snackBar(const QString& text, int durationMs);

private:
    void onSignInNotified();
    void readLikes();
    void readDownloads();
    void readLocal();
    void applyView(int tab);
    void rebuildPlaylists();
    library::PlaylistSources playlistSources() const;
    void setLoads(int delta);
    QCoro::Task<> loadSoundCloud();
    QCoro::Task<> loadYandex();
    QCoro::Task<> loadSpotify();
    QCoro::Task<> loadYouTube();
    QCoro::Task<> loadCloud();
    QCoro::Task<> runPlaylistDownload(library::PlaylistEntry entry);
    QCoro::Task<> reportImport(LocalImportSummary summary, bool singleFile);
    bool english() const;

    LibrarySources* m_sources = nullptr;
    LibraryTrackModel m_likes{LibraryTrackModel::Kind::likes};
    LibraryTrackModel m_downloads{LibraryTrackModel::Kind::downloads};
    LibraryTrackModel m_local{LibraryTrackModel::Kind::localFiles};
    int m_selectedTab = 0;
    QString m_searchText;
    std::optional<TrackSource> m_likesFilter;
    std::optional<TrackSource> m_downloadsFilter;
    std::optional<TrackSource> m_playlistFilter;
    QString m_likesSort = QStringLiteral("newest");
    QString m_downloadsSort = QStringLiteral("newest");
    QString m_playlistSort = QStringLiteral("default");
    int m_loadsInFlight = 0;
    LibrarySources::SignIns m_seen;
    QList<SoundCloudTrack> m_soundCloudLikes;
    QList<SoundCloudPlaylist> m_soundCloudPlaylists;
    QList<QJsonObject> m_spotifyPlaylists;
    QList<QJsonObject> m_yandexPlaylists;
    QList<library::PlaylistEntry> m_allPlaylists;  // every group, hidden ones included
    QList<library::PlaylistEntry> m_cards;        // shown, in the grid's order
    bool m_staleViews[3] = {true, true, true};    // likes, downloads, local: to recompute when shown
};

}  // namespace sorvane

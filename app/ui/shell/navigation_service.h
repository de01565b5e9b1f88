#pragma once

#include "core/models/soundcloud_playlist.h"
#include "core/models/track.h"
#include "core/models/track_source.h"

#include <QMetaMethod>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>

namespace sorvane {

// What a service playlist page shows before its tracks arrive, and how it reads them.
struct ServicePlaylistRequest {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString coverUrl MEMBER coverUrl)
    Q_PROPERTY(QString sourceName MEMBER sourceName)
    Q_PROPERTY(sorvane::TrackSource source MEMBER source)
    Q_PROPERTY(int trackCount MEMBER trackCount)

public:
    QString title;
    QString subtitle;
    QString coverUrl;
    QString sourceName;
    TrackSource source = TrackSource::soundCloud;
    int trackCount = 0;
    // The offline job id of the playlist's "Download all", the one its library card uses (not a
    // display text, so it does not change with the language).
    QString downloadJobId;
    // Reads the playlist's tracks; empty when the page has nothing to load.
    std::function<QCoro::Task<TrackList>()> loadTracks;
};

// The one way views ask the shell for a page, a sheet or a dialog. Each destination is a method with
// typed arguments and a signal of the same arguments that the main screen answers; a destination
// whose screen is not built yet is answered with the shell's "not built yet" snack bar.
//
// How a new screen plugs in:
//  1. Its destination is already here (add a Destination value, a method and a `<name>Requested`
//     signal only for a new one; destinationTitle() names it in both languages).
//  2. In MainScreen.qml, replace the destination's `notBuilt(...)` line in the Connections block on
//     NavigationService with the code that opens the screen (push a page, open a sheet or dialog).
//  3. Add the screen's step to tests/journey/.
// Views and controllers call the methods (from QML or C++ via instance()); they never load another
// screen by name or connect to another view's signals. A signal nobody answers is a test failure
// (unansweredDestinations()) and, at run time, a logged line plus the "not built yet" answer.
class NavigationService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Destination {
        // pages
        Home,
        Search,
        Library,
        NowPlaying,
        Artist,
        SoundCloudPlaylist,
        ServicePlaylist,
        Settings,
        // sheets
        Queue,
        SpeedAndSleepTimer,
        Equalizer,
        Comments,
        DownloadQueue,
        LyricsSettings,
        // dialogs
        PlatformSwitcher,
        AddToPlaylist,
        AccountSignIn,
        AccountProfile,
        ServiceSignIn,
        Community,
        ListeningRooms,
        UserProfile,
        HiddenPlaylists,
        CreatePlaylist,
        ImportPlaylist,
        EditPlaylist,
        AddTracksToPlaylist,
        ThemeCreator,
        ThemeWorkshop,
    };
    Q_ENUM(Destination)

    // The services a sign-in dialog exists for.
    enum SignInService { SpotifySignIn, YandexSignIn, SoundCloudSignIn, YouTubeSignIn };
    Q_ENUM(SignInService)

    static NavigationService* create(QQmlEngine*, QJSEngine*);
    static NavigationService& instance();

    // ---- pages
    Q_INVOKABLE void openHome();
    // An empty query keeps the field as it is.
    Q_INVOKABLE void openSearch(const QString& query = QString());
    Q_INVOKABLE void openLibrary();
    Q_INVOKABLE void openNowPlaying();
    // Leaves the now-playing view for the tab under it (its close button and back gesture).
    Q_INVOKABLE void closeNowPlaying();
    // `artist` is the service's artist record when one is known (a SoundCloudUser), else null.
    Q_INVOKABLE void openArtist(const QString& name, const QVariant& artist, sorvane::TrackSource source,
                                qint64 artistId);
    Q_INVOKABLE void openSoundCloudPlaylist(const sorvane::SoundCloudPlaylist& playlist);
    void openServicePlaylist(const ServicePlaylistRequest& request);
    // A page of the settings window by its key ("storage"); empty opens the page last chosen in its rail.
    Q_INVOKABLE void openSettings(const QString& section = QString());

    // ---- sheets
    Q_INVOKABLE void showQueue();
    Q_INVOKABLE void showSpeedAndSleepTimer();
    Q_INVOKABLE void showEqualizer();
    Q_INVOKABLE void showComments(const sorvane::Track& track);
    Q_INVOKABLE void showDownloadQueue();
    Q_INVOKABLE void showLyricsSettings();

    // ---- dialogs
    Q_INVOKABLE void showPlatformSwitcher(const sorvane::Track& track);
    Q_INVOKABLE void showAddToPlaylist(const sorvane::Track& track);
    Q_INVOKABLE void showAccountSignIn();
    Q_INVOKABLE void showAccountProfile();
    Q_INVOKABLE void showServiceSignIn(sorvane::NavigationService::SignInService service);
    Q_INVOKABLE void showCommunity();
    Q_INVOKABLE void showListeningRooms();
    Q_INVOKABLE void showUserProfile(const QString& userId, const QVariantMap& user = QVariantMap());
    Q_INVOKABLE void showHiddenPlaylists();
    Q_INVOKABLE void showCreatePlaylist();
    Q_INVOKABLE void showImportPlaylist();
    // The editor of one of the user's own cloud or offline playlists. The editor calls
    // reportPlaylistEdited() once it saved, so that pages showing the playlist read it again.
    Q_INVOKABLE void showEditPlaylist(const QString& playlistId);
    Q_INVOKABLE void reportPlaylistEdited(const QString& playlistId);
    // Several tracks into one of the user's own playlists; `defaultTitle` names a new one.
    void showAddTracksToPlaylist(const sorvane::TrackList& tracks, const QString& defaultTitle);
    // The theme creator; `themeId` opens one of the user's custom themes for editing, empty starts a new one.
    Q_INVOKABLE void showThemeCreator(const QString& themeId = QString());
    Q_INVOKABLE void showThemeWorkshop();

    // Track arguments from QML may be a Track or a plain map of its fields.
    Q_INVOKABLE void showCommentsFor(const QVariant& track);
    Q_INVOKABLE void showPlatformSwitcherFor(const QVariant& track);
    Q_INVOKABLE void showAddToPlaylistFor(const QVariant& track);

    // The shell's answer for a destination whose screen is not built yet, in the current language.
    Q_INVOKABLE QString notBuiltText(sorvane::NavigationService::Destination destination) const;
    // The same answer for a part of a screen (a page of the settings window) named by its title.
    Q_INVOKABLE QString notBuiltTextFor(const QString& title) const;
    Q_INVOKABLE static QString destinationTitle(sorvane::NavigationService::Destination destination, bool english);
    // Called by the main screen when it answers with "not built yet"; emits notBuiltAnswered.
    Q_INVOKABLE void answerNotBuilt(sorvane::NavigationService::Destination destination);

    // The `…Requested` signals that no screen listens to (the test of the main screen's wiring).
    Q_INVOKABLE QStringList unansweredDestinations() const;
    // Every `…Requested` signal, in declaration order, and the destination each one opens.
    static QList<QMetaMethod> requestSignals();
    static QList<QPair<QMetaMethod, Destination>> destinationSignals();

Q_SIGNALS:
    // Every request, before its own signal.
    void requested(sorvane::NavigationService::Destination destination);
    // The main screen answered with "not built yet" (`text` is the snack bar's).
    void notBuiltAnswered(sorvane::NavigationService::Destination destination, const QString& text);

    void homeRequested();
    void searchRequested(const QString& query);
    void libraryRequested();
    void nowPlayingRequested();
    void closeNowPlayingRequested();
    void artistRequested(const QString& name, const QVariant& artist, sorvane::TrackSource source, qint64 artistId);
    void soundCloudPlaylistRequested(const sorvane::SoundCloudPlaylist& playlist);
    void servicePlaylistRequested(const sorvane::ServicePlaylistRequest& request);
    void settingsRequested(const QString& section);

    void queueRequested();
    void speedAndSleepTimerRequested();
    void equalizerRequested();
    void commentsRequested(const sorvane::Track& track);
    void downloadQueueRequested();
    void lyricsSettingsRequested();

    void platformSwitcherRequested(const sorvane::Track& track);
    void addToPlaylistRequested(const sorvane::Track& track);
    void accountSignInRequested();
    void accountProfileRequested();
    void serviceSignInRequested(sorvane::NavigationService::SignInService service);
    void communityRequested();
    void listeningRoomsRequested();
    void userProfileRequested(const QString& userId, const QVariantMap& user);
    void hiddenPlaylistsRequested();
    void createPlaylistRequested();
    void importPlaylistRequested();
    void editPlaylistRequested(const QString& playlistId);
    // `tracks` are Track values.
    void addTracksToPlaylistRequested(const QVariantList& tracks, const QString& defaultTitle);
    void themeCreatorRequested(const QString& themeId);
    void themeWorkshopRequested();

    // An own playlist was saved by its editor.
    void playlistEdited(const QString& playlistId);

private:
    NavigationService() = default;
    // Logs a request nobody answers; a view test without the main screen gets that line only.
    void note(Destination destination, const char* signalName);
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::ServicePlaylistRequest)

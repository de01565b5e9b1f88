import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import Sorvane

// The home view after the first-run setup: the four tabs Home, Search, Library and Player, in a
// wide layout with the navigation rail (800 px and wider) or a narrow one with a bottom bar and the
// now-playing view sliding over the page.
Item {
    id: screen
    objectName: "mainScreen"

    property int initialIndex: 0
    // Preview inputs, set only by the theme preview renderer; handed to the now-playing view.
    property var previewTheme: null
    property var previewTrack: null
    property var previewPosition: null
    property bool initialShowLyrics: false

    // Whether a track is loaded; the frame only follows the flips of this value.
    property bool hasTrack: ShellServices.hasCurrentTrack

    readonly property bool wide: ShellMetrics.isWideWidth(width)
    readonly property alias controller: ctl
    readonly property int selected: ctl.selected
    readonly property int page: wide ? ctl.selected : ctl.narrowPage
    readonly property bool playerBarShown: hasTrack && (!wide || ctl.selected !== 3)
    // The backdrop's base, painted by the application frame as the window's own colour.
    readonly property color windowTint: aura.view && aura.view.windowTint !== undefined ? aura.view.windowTint : "transparent"
    // The search query that Home and Search share.
    readonly property QtObject searchController: QtObject {
        property string text: ""
    }
    property bool _touched: false

    function setIndex(index) {
        _touched = true;
        // A tab shows itself, not the artist pages over it (the player opens over them).
        if (index !== 3) {
            artistPages.clear();
            playlistPages.clear();
        }
        ctl.setIndex(index);
    }
    function closePlayer() {
        _touched = true;
        ctl.closePlayer();
    }
    // A back request; answers whether it may leave the screen.
    function handleBack() {
        _touched = true;
        if (ctl.selected !== 3 && playlistPages.depth > 0 && (artistPages.depth === 0 || playlistPages.z > artistPages.z)) {
            playlistPages.pop();
            return false;
        }
        if (ctl.selected !== 3 && artistPages.depth > 0) {
            artistPages.pop();
            return false;
        }
        return ctl.handleBack();
    }

    MainScreenController {
        id: ctl
        wide: screen.wide
        nowPlayingHasState: nowPlaying.view !== null && nowPlaying.wasShown
        onDismissRequested: {
            const card = nowPlaying.view;
            if (card && typeof card.dismiss === "function") card.dismiss(function () { ctl.dismissFinished(); });
            else ctl.dismissFinished();
        }
    }
    Component.onCompleted: ctl.reset(initialIndex)
    // The application's scrolling rules for every list in this window.
    readonly property var _window: Window.window
    on_WindowChanged: if (_window) SorvaneScrollBehavior.install(_window)
    onInitialIndexChanged: if (!_touched) ctl.reset(initialIndex)

    Keys.onBackPressed: (event) => { screen.handleBack(); event.accepted = true; }
    Shortcut {
        sequences: [StandardKey.Back]
        onActivated: screen.handleBack()
    }

    // The ambient backdrop, when the appearance subsystem provides it; a quiet gradient until then
    // (built only then: its radial gradient is an effect with two texture layers).
    Loader {
        anchors.fill: parent
        // A preview shows the previewed theme's own background under it instead.
        active: !aura.available && screen.previewTheme === null
        z: -2
        source: active ? ShellMetrics.viewUrl("MainScreenFallbackBackdrop") : ""
    }
    ShellPage {
        id: aura
        anchors.fill: parent
        viewName: "AmbientAuraBackground"
        visible: screen.previewTheme === null
        z: -1
        // Under everything over the whole window: its base is painted as the window's colour
        // (windowTint, read by the application frame).
        inputs: ({ fillsWindow: true })
    }

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottomBar.visible ? bottomBar.top : parent.bottom
        spacing: 0

        SorvaneTitleBar {
            id: titleBar
            Layout.fillWidth: true
            currentIndex: screen.wide ? ctl.selected : ctl.narrowPage
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            SorvaneNavigationRail {
                id: rail
                visible: screen.wide
                Layout.fillHeight: true
                Layout.preferredWidth: 60
                currentIndex: ctl.selected
                onSelect: (index) => screen.setIndex(index)
            }

            AnimatedIndexedStack {
                id: pages
                objectName: "pageStack"
                Layout.fillWidth: true
                Layout.fillHeight: true
                index: screen.page
                duration: 200
                clip: true

                ShellPage {
                    id: homePage
                    objectName: "homePage"
                    viewName: "HomeScreen"
                    titleRu: "Главная"
                    titleEn: "Home"
                    inputs: ({ searchController: screen.searchController })
                }
                ShellPage {
                    objectName: "searchPage"
                    wanted: screen.page === 1
                    viewName: "SearchScreen"
                    titleRu: "Поиск"
                    titleEn: "Search"
                    inputs: ({ searchController: screen.searchController, active: screen.page === 1 })
                }
                ShellPage {
                    id: libraryPage
                    objectName: "libraryPage"
                    wanted: screen.page === 2
                    viewName: "LibraryScreen"
                    titleRu: "Медиатека"
                    titleEn: "Library"
                }
                // The now-playing view sits here in the wide layout.
                Item {
                    id: widePlayerSlot
                    objectName: "playerPage"
                }
            }
        }

        // Expand and a tap on the bar both open the now-playing view.
        PlayerBar {
            id: playerBar
            objectName: "playerBar"
            visible: screen.playerBarShown
            layoutWidth: screen.width
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? implicitHeight : 0
            onExpandRequested: NavigationService.openNowPlaying()
            onTapped: NavigationService.openNowPlaying()
        }
    }

    // Artist pages lie over the tab pages (the rail, title bar and player bar stay usable); hidden
    // while the wide layout shows the player tab.
    ArtistPageStack {
        id: artistPages
        x: pages.x
        y: pages.parent.y
        width: pages.width
        height: pages.height
        visible: depth > 0 && !(screen.wide && ctl.selected === 3)
        z: 1
    }

    // Playlist pages, placed like the artist pages; the one opened last lies on top.
    PlaylistPageStack {
        id: playlistPages
        x: pages.x
        y: pages.parent.y
        width: pages.width
        height: pages.height
        visible: depth > 0 && !(screen.wide && ctl.selected === 3)
    }

    // The narrow layout's now-playing view, over everything but the bottom bar.
    Item {
        id: narrowPlayerSlot
        anchors.fill: body
        visible: !screen.wide && (ctl.selected === 3 || ctl.isClosingPlayer)
        enabled: !screen.wide && ctl.selected === 3
        z: 2
    }

    ShellPage {
        id: nowPlaying
        objectName: "nowPlaying"
        property bool wasShown: false
        parent: screen.wide ? widePlayerSlot : narrowPlayerSlot
        anchors.fill: parent
        viewName: "SorvaneNowPlayingCard"
        wanted: ctl.selected === 3 || ctl.isClosingPlayer
        titleRu: "Плеер"
        titleEn: "Player"
        frameColor: "#080809"
        readonly property bool isActive: ctl.selected === 3
        onIsActiveChanged: if (isActive) wasShown = true
        inputs: ({ isActive: ctl.selected === 3,
                   previewTheme: screen.previewTheme,
                   previewTrack: screen.previewTrack,
                   previewPosition: screen.previewPosition,
                   initialShowLyrics: screen.initialShowLyrics })
    }

    // Not while maximised; the title bar's own flag follows its button only, so ask the window.
    WindowResizeEdges {
        active: screen.Window.window !== null && screen.Window.window.visibility !== Window.Maximized
                 && screen.Window.window.visibility !== Window.FullScreen
    }

    // The window's foot the player bar and the bottom navigation take: notes float above it.
    Binding {
        target: ShellMetrics
        property: "bottomControlsHeight"
        value: Math.max(0, screen.height - body.y - (screen.playerBarShown ? playerBar.y : body.height))
    }
    ShellSnackBar {
        id: shellSnack
        z: 4
        bottomMargin: ShellMetrics.bottomControlsHeight + 16
    }
    function notBuilt(destination) {
        NavigationService.answerNotBuilt(destination);
        shellSnack.show(NavigationService.notBuiltText(destination), 2500);
    }

    // The dialogs and sheets below are built when first opened (LazyPopup), not with the screen.
    // The product account's dialogs (sign-in or registration, profile and avatar).
    LazyPopup { id: accountSignIn; host: screen; viewName: "SorvaneAuthDialog" }
    LazyPopup { id: accountProfile; host: screen; viewName: "SorvaneEditProfileDialog" }
    // The community window (profile, friends, chats, people search) and another user's profile card.
    LazyPopup { id: communityPage; host: screen; viewName: "CommunityPage" }
    LazyPopup { id: userProfileDialog; host: screen; viewName: "UserProfileDialog" }
    // The listening rooms: the lobby, or the room the user is in.
    LazyPopup { id: jamRoomDialog; host: screen; viewName: "JamRoomDialog" }
    // The settings window, over the blurred screen (or as a full page on a narrow screen).
    LazyPopup {
        id: settingsWindow
        host: screen
        viewName: "SettingsWindow"
        onCreated: (popup) => popup.backdrop = screen
    }
    // The theme catalogue (the workshop's themes and the user's own), with its details and publish dialogs.
    LazyPopup { id: themeWorkshop; host: screen; viewName: "ThemeWorkshopDialog" }
    // The lyrics panel's settings (source, size, provider, timing, vocal parts, import).
    LazyPopup { id: lyricsSettingsSheet; host: screen; viewName: "LyricsSettingsSheet" }

    // The user's own playlists: create, import and edit, and adding tracks to them.
    LazyPopup {
        id: createPlaylistDialog
        host: screen
        viewName: "CreateSorvanePlaylistDialog"
        onCreated: (popup) => popup.notice.connect((text) => playlistNotice.show(text, true))
    }
    LazyPopup {
        id: addToPlaylistDialog
        host: screen
        viewName: "AddToSorvanePlaylistDialog"
        onCreated: (popup) => popup.notice.connect((text, ok) => playlistNotice.show(text, ok))
    }
    // The playlist dialogs' floating message, built at its first message.
    LazyPopup { id: playlistNotice; host: screen; viewName: "PlaylistNotice" }

    // The theme creator; its messages outlive it (a save closes it), failures in red.
    LazyPopup {
        id: themeCreator
        host: screen
        viewName: "ThemeCreatorDialog"
        onCreated: (popup) => popup.notice.connect((text, ok, durationMs) => themeNotice.show(text, ok, durationMs))
    }
    LazyPopup {
        id: themeNotice
        host: screen
        viewName: "PlaylistNotice"
        onCreated: (popup) => popup.failureFill = "#b3261e"
    }

    // Re-finds a track on another service; its note shows here once it has closed.
    LazyPopup {
        id: platformSwitcher
        host: screen
        viewName: "PlatformSwitcherDialog"
        onCreated: (popup) => popup.switched.connect((text) => shellSnack.show(text, 2000))
    }

    // The player sheets: the queue, speed and sleep timer, equalizer, comments and download queue.
    LazyPopup {
        id: queueSheet
        host: screen
        viewName: "QueueSheet"
        // Saving the queue as one of the user's playlists; the dialog opens above the sheet.
        onCreated: (popup) => popup.toPlaylistRequested.connect(
                       (tracks) => addToPlaylistDialog.show(tracks, ShellLanguage.pick("Сохранённая очередь", "Saved Queue")))
    }
    LazyPopup { id: speedSheet; host: screen; viewName: "SpeedSheet" }
    LazyPopup { id: equalizerSheet; host: screen; viewName: "EqualizerSheet" }
    LazyPopup { id: commentsSheet; host: screen; viewName: "CommentsSheet" }
    LazyPopup { id: downloadQueueSheet; host: screen; viewName: "DownloadQueueSheet" }
    // Download flights from the download buttons to the title bar's queue button.
    DownloadFlightLayer {
        z: 5
        active: screen.previewTheme === null
    }

    // Every destination of the navigation service. A screen that is not built yet answers with the
    // snack bar; each screen's issue replaces its line with the code that opens it.
    Connections {
        target: NavigationService
        // The theme preview renderer's off-screen copy never answers.
        enabled: screen.previewTheme === null
        function onHomeRequested() { screen.setIndex(0); }
        function onSearchRequested(query) {
            if (query.length > 0) screen.searchController.text = query;
            screen.setIndex(1);
        }
        function onLibraryRequested() { screen.setIndex(2); }
        function onNowPlayingRequested() { screen.setIndex(3); }
        function onCloseNowPlayingRequested() { screen.closePlayer(); }
        function onArtistRequested(name, artist, source, artistId) {
            // From the player (its menu): leave it, so the page shows.
            if (ctl.selected === 3) ctl.handleBack();
            artistPages.push(name, artist, source, artistId);
        }
        function onSoundCloudPlaylistRequested(playlist) {
            if (ctl.selected === 3) ctl.handleBack();
            playlistPages.pushSoundCloud(playlist);
        }
        function onServicePlaylistRequested(request) {
            if (ctl.selected === 3) ctl.handleBack();
            playlistPages.pushService(request);
        }
        function onSettingsRequested(section) { settingsWindow.show(section); }

        function onQueueRequested() { queueSheet.show(); }
        function onSpeedAndSleepTimerRequested() { speedSheet.show(); }
        function onEqualizerRequested() { equalizerSheet.show(); }
        function onCommentsRequested(track) { commentsSheet.show(track); }
        function onDownloadQueueRequested() { downloadQueueSheet.show(); }
        function onLyricsSettingsRequested() { lyricsSettingsSheet.show(); }

        function onPlatformSwitcherRequested(track) { platformSwitcher.show(track); }
        function onAddToPlaylistRequested(track) { addToPlaylistDialog.show([track], ""); }
        function onAccountSignInRequested() { accountSignIn.show(); }
        function onAccountProfileRequested() {
            if (ShellServices.hasAccountToken) accountProfile.show();
            else accountSignIn.show();
        }
        function onServiceSignInRequested(service) {
            if (service === NavigationService.YandexSignIn) SignInDialogs.showYandexLogin();
            else if (service === NavigationService.SoundCloudSignIn) SignInDialogs.showSoundCloudAccount();
            else if (service === NavigationService.SpotifySignIn) SignInDialogs.startSpotifySignIn();
            else SignInDialogs.startYouTubeSignIn();
        }
        function onCommunityRequested() {
            // Only with a signed-in account: else its sign-in.
            if (ShellServices.hasAccountToken && ShellServices.currentUser.id) communityPage.show();
            else accountSignIn.show();
        }
        function onListeningRoomsRequested() { jamRoomDialog.show(); }
        function onUserProfileRequested(userId, user) {
            const record = Object.assign({}, user);
            if (!record.id && userId) record.id = userId;
            userProfileDialog.show(record);
        }
        function onHiddenPlaylistsRequested() {
            // The dialog lists the library page's playlists: show that page under it.
            screen.setIndex(2);
            if (libraryPage.view) libraryPage.view.openHiddenPlaylists();
            else screen.notBuilt(NavigationService.HiddenPlaylists);
        }
        function onCreatePlaylistRequested() { createPlaylistDialog.show({}); }
        function onImportPlaylistRequested() { createPlaylistDialog.show({ initialTab: "import" }); }
        function onEditPlaylistRequested(playlistId) { createPlaylistDialog.show({ editPlaylistId: playlistId }); }
        function onAddTracksToPlaylistRequested(tracks, defaultTitle) { addToPlaylistDialog.show(tracks, defaultTitle); }
        function onThemeCreatorRequested(themeId) { themeCreator.show(themeId); }
        function onThemeWorkshopRequested() { themeWorkshop.show(); }
    }

    // The narrow layout's bottom navigation, built when that layout first shows and kept from then on
    // (not while the screen has no width yet: it is made before it is laid out). Latched by handlers: a
    // binding on its own loaded state is changed by the load it starts (a binding loop).
    Loader {
        id: bottomBar
        readonly property bool wanted: !screen.wide && screen.width > 0
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        active: false
        visible: !screen.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        z: 3
        sourceComponent: SorvaneBottomBar {
            objectName: "bottomBar"
            currentIndex: ctl.selected
            onSelect: (index) => screen.setIndex(index)
        }
    }

    // The particle effect over the whole screen; it takes no input. A preview page draws the
    // previewed theme's particles instead of the user's.
    ParticleOverlay {
        objectName: "particleOverlay"
        anchors.fill: parent
        z: 50
        customTheme: screen.previewTheme
    }
    // The custom cursor above everything in the window, dialogs included.
    Loader {
        active: screen.previewTheme === null
        parent: screen.Window.contentItem
        anchors.fill: parent
        z: 2000000
        sourceComponent: CustomCursorOverlay { objectName: "customCursorOverlay" }
    }
}

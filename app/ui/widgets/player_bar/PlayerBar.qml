import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The mini player at the bottom of the main screen and the playlist pages: artwork, title, like,
// download, menu, transport, seek bar and volume in the wide layout (800 px and wider); artwork,
// title, like, download, menu, play/pause and next in the narrow one. Nothing while no track is
// loaded. It follows the player only through PlayerChrome (never the position); the position reaches
// only the views inside a PlaybackProgressBuilder.
Item {
    id: bar
    objectName: "playerBar"

    // The expand button and a tap on the panel; the page that places the bar answers them (a tap
    // only while tapEnabled).
    signal expandRequested()
    signal tapped()
    property bool tapEnabled: true
    // The layout width; the window's when placed in one.
    property real layoutWidth: width
    readonly property bool wide: ShellMetrics.isWideWidth(layoutWidth)
    readonly property bool vinyl: PlayerUiSettings.isVinyl
    readonly property string sliderStyle: PlayerUiSettings.sliderStyle
    readonly property bool capsule: PlayerBarServices.progressControlKind(sliderStyle) === "capsule"
    readonly property real panelHeight: wide ? (vinyl ? 82 : 76) : 64
    readonly property alias chrome: chrome
    readonly property var track: chrome.hasTrack ? chrome.track : null

    implicitHeight: chrome.hasTrack ? column.implicitHeight : 0
    implicitWidth: chrome.hasTrack ? 800 : 0
    visible: chrome.hasTrack

    PlayerChrome {
        id: chrome
        player: PlayerBarServices.player
    }
    TrackLikeState {
        id: likes
        trackId: chrome.trackId
    }

    function seekFraction(progress, fraction) { progress.seekFraction(fraction); }

    Column {
        id: column
        width: bar.width
        visible: chrome.hasTrack

        Loader {
            width: parent.width
            readonly property url view: ShellMetrics.viewUrl("JamStatusOverlay")
            active: view.toString() !== ""
            source: view
        }

        PlaybackProgressBuilder {
            id: narrowProgress
            objectName: "narrowProgressLine"
            visible: !bar.wide
            width: parent.width
            height: 2
            Rectangle {
                width: narrowProgress.width
                height: 2
                color: Qt.rgba(1, 1, 1, 0.06)
                Rectangle {
                    objectName: "narrowProgressFill"
                    width: PlayerBarServices.snapToPixels(narrowProgress.progress.progress, parent.width * Screen.devicePixelRatio) * parent.width
                    height: parent.height
                    color: ShellAppearance.theme.effectiveButtonColor
                }
            }
        }

        SwipeablePlayerBarContent {
            id: swipe
            objectName: "swipeSurface"
            width: parent.width
            height: bar.panelHeight
            tapEnabled: bar.tapEnabled
            onTapped: bar.tapped()
            onSwipeLeft: chrome.next()
            onSwipeRight: chrome.previous()

            GlassPanel {
                anchors.fill: parent
                color: "#0B0B0E"
                glassColor: Qt.rgba(0.04, 0.04, 0.05, 0.72)
                blur: 30
                radius: 0

                // A hairline over the top edge separates the bar from the page.
                Rectangle {
                    anchors.top: parent.top
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.06)
                }

                Loader {
                    anchors.fill: parent
                    anchors.leftMargin: bar.wide ? 16 : 12
                    anchors.rightMargin: bar.wide ? 16 : 10
                    active: chrome.hasTrack
                    sourceComponent: bar.wide ? wideRow : narrowRow
                }
            }
        }
    }

    Component {
        id: wideRow
        RowLayout {
            spacing: 0

            PlayerArtwork {
                Layout.alignment: Qt.AlignVCenter
                track: bar.track
                size: bar.vinyl ? 48 : 44
                circular: bar.vinyl
            }
            Item { Layout.preferredWidth: 12 }
            PlayerTitleBlock {
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: 220
                Layout.maximumWidth: 220
                Layout.minimumWidth: 80
                Layout.fillWidth: false
                track: bar.track
            }
            Item { Layout.preferredWidth: 8 }
            BarHeartButton {
                objectName: "likeButton"
                size: 32
                iconSize: 18
                isLiked: likes.liked
                tooltip: likes.liked ? ShellLanguage.pick("В любимых", "Favorited")
                                     : ShellLanguage.pick("Добавить в любимые", "Add to favorites")
                onTapped: if (bar.track) PlayerBarServices.toggleLike(bar.track)
            }
            Item { Layout.preferredWidth: 4 }
            PlayerBarIconButton {
                objectName: "playlistButton"
                // A check in green while the track is in one of the user's playlists.
                readonly property bool inPlaylist: CloudPlaylists.revision >= 0 && bar.track !== null && bar.track !== undefined
                                                   && CloudPlaylists.isInAnyPlaylist(bar.track)
                icon: inPlaylist ? "qrc:/sorvane/icons/player/playlist_check.svg" : "qrc:/sorvane/icons/player/playlist_add.svg"
                iconSize: 18
                size: 32
                color: inPlaylist ? "#10B981" : ShellAppearance.isBackdropBright ? Qt.rgba(0, 0, 0, 0.6) : Qt.rgba(1, 1, 1, 0.7)
                tooltip: inPlaylist ? ShellLanguage.pick("В плейлисте", "In playlist") : ShellLanguage.pick("Добавить в плейлист", "Add to playlist")
                onClicked: if (bar.track) NavigationService.showAddToPlaylist(bar.track)
            }
            Item { Layout.preferredWidth: 2 }
            MiniPlayerDownloadButton {
                track: bar.track
                narrowLayout: false
            }
            Item { Layout.preferredWidth: 2 }
            Item {
                objectName: "switchPlatformButton"
                implicitWidth: 32
                implicitHeight: 32
                Rectangle {
                    anchors.centerIn: parent
                    width: 36; height: 36; radius: 18
                    color: "white"
                    opacity: platformMouse.containsMouse ? 0.08 : 0
                }
                ServiceBadgeIcon {
                    anchors.centerIn: parent
                    width: 16; height: 16
                    iconSize: 16
                    track: bar.track
                }
                MouseArea {
                    id: platformMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (bar.track) NavigationService.showPlatformSwitcher(bar.track)
                }
                ShellToolTip {
                    visible: platformMouse.containsMouse
                    delay: 300
                    text: ShellLanguage.pick("Сменить площадку", "Switch platform")
                }
            }
            Item { Layout.preferredWidth: 2 }
            PlayerBarMoreMenu {
                track: bar.track
                onCopied: snack.show(ShellLanguage.pick("Название трека скопировано", "Track copied to clipboard"))
            }
            Item { Layout.preferredWidth: 12 }

            // The centre: transport and the seek bar by style.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                RowLayout {
                    anchors.fill: parent
                    visible: bar.capsule
                    spacing: 0
                    PlaybackProgressBuilder {
                        id: capsuleBuilder
                        objectName: "capsuleProgress"
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.preferredHeight: 40
                        Layout.alignment: Qt.AlignVCenter
                        CapsuleSlider {
                            objectName: "capsuleSlider"
                            width: capsuleBuilder.width
                            anchors.verticalCenter: parent.verticalCenter
                            capsuleHeight: 34
                            value: capsuleBuilder.progress.progress
                            positionMs: capsuleBuilder.progress.positionMs
                            durationMs: capsuleBuilder.progress.durationMs
                            isPlaying: capsuleBuilder.progress.isPlaying
                            trackId: chrome.trackId
                            onSeek: (fraction) => capsuleBuilder.progress.seekFraction(fraction)
                        }
                    }
                    TransportRow {
                        Layout.alignment: Qt.AlignVCenter
                        chrome: bar.chrome
                        playSize: 34
                        playIconSize: 16
                    }
                    Item { Layout.preferredWidth: 8 }
                }

                ColumnLayout {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    visible: !bar.capsule
                    spacing: 1
                    TransportRow {
                        Layout.alignment: Qt.AlignHCenter
                        chrome: bar.chrome
                    }
                    PlaybackProgressBuilder {
                        id: rowBuilder
                        objectName: "rowProgress"
                        Layout.fillWidth: true
                        Layout.maximumWidth: 620
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredHeight: 20
                        // What the row shows of the position. While the wave moves (and redraws the
                        // window at its steps) it is taken at those steps: a time code or a played
                        // part moving between two steps would cost the window a frame of its own.
                        // A jump (a seek) shows at once.
                        property bool paced: false
                        property real pacedProgress: 0
                        property real pacedPositionMs: 0
                        property string pacedPositionText: ""
                        readonly property real shownProgress: paced ? pacedProgress : progress.progress
                        readonly property string shownPositionText: paced ? pacedPositionText : progress.positionText
                        function catchUp() {
                            pacedProgress = progress.progress;
                            pacedPositionMs = progress.positionMs;
                            pacedPositionText = progress.positionText;
                        }
                        function pace(on) {
                            catchUp();
                            paced = on;
                        }
                        Connections {
                            target: rowBuilder.progress
                            enabled: rowBuilder.paced
                            function onChanged() {
                                const ahead = rowBuilder.progress.positionMs - rowBuilder.pacedPositionMs;
                                if (ahead < 0 || ahead > 1500) rowBuilder.catchUp();
                            }
                        }
                        RowLayout {
                            anchors.fill: parent
                            spacing: 10
                            Text {
                                objectName: "positionText"
                                text: rowBuilder.shownPositionText
                                color: Qt.rgba(1, 1, 1, 0.5)
                                horizontalAlignment: Text.AlignRight
                                Layout.preferredWidth: 34
                                font.family: ShellAppearance.monoFontFamily
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                            }
                            Loader {
                                id: sliderLoader
                                objectName: "progressSlider"
                                Layout.fillWidth: true
                                Layout.preferredHeight: item ? item.implicitHeight : 16
                                sourceComponent: PlayerBarServices.progressControlKind(bar.sliderStyle) === "wave"
                                                 ? waveSlider : studioSlider
                            }
                            Text {
                                objectName: "durationText"
                                text: rowBuilder.progress.durationText
                                color: Qt.rgba(1, 1, 1, 0.5)
                                Layout.preferredWidth: 34
                                font.family: ShellAppearance.monoFontFamily
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                            }
                            Component {
                                id: studioSlider
                                StudioSlider {
                                    objectName: "studioSlider"
                                    value: rowBuilder.progress.progress
                                    isPlaying: rowBuilder.progress.isPlaying
                                    sliderHeight: PlayerBarServices.studioTouchHeight(bar.sliderStyle)
                                    onSeek: (fraction) => rowBuilder.progress.seekFraction(fraction)
                                }
                            }
                            Component {
                                id: waveSlider
                                SquigglySlider {
                                    objectName: "squigglySlider"
                                    value: rowBuilder.shownProgress
                                    isPlaying: rowBuilder.progress.isPlaying
                                    sliderHeight: 20
                                    amplitude: 2.2
                                    wavelength: 18
                                    onSeek: (fraction) => rowBuilder.progress.seekFraction(fraction)
                                    onPacingChanged: rowBuilder.pace(pacing)
                                    onStepped: rowBuilder.catchUp()
                                    Component.onCompleted: rowBuilder.pace(pacing)
                                    Component.onDestruction: rowBuilder.pace(false)
                                }
                            }
                        }
                    }
                }
            }

            Item { Layout.preferredWidth: 12 }
            // The right group.
            Loader {
                readonly property url view: ShellMetrics.viewUrl("JamPlayerButton")
                active: view.toString() !== ""
                source: view
                visible: active
            }
            Item { Layout.preferredWidth: 4 }
            PlayerBarIconButton {
                objectName: "equalizerButton"
                icon: "qrc:/sorvane/icons/player/equalizer.svg"
                color: Qt.rgba(1, 1, 1, 0.55)
                tooltip: ShellLanguage.pick("Эквалайзер", "Equalizer")
                onClicked: NavigationService.showEqualizer()
            }
            PlayerBarIconButton {
                objectName: "queueButton"
                icon: "qrc:/sorvane/icons/player/queue.svg"
                color: Qt.rgba(1, 1, 1, 0.55)
                tooltip: ShellLanguage.pick("Очередь", "Queue")
                onClicked: NavigationService.showQueue()
            }
            PlayerBarIconButton {
                objectName: "expandButton"
                icon: "qrc:/sorvane/icons/player/expand.svg"
                color: Qt.rgba(1, 1, 1, 0.55)
                tooltip: ShellLanguage.pick("Развернуть плеер", "Expand player")
                onClicked: bar.expandRequested()
            }
            Item { Layout.preferredWidth: 6 }
            VolumeSlider {
                Layout.preferredWidth: 84
                value: chrome.volume
                onMoved: (v) => chrome.setVolume(v)
            }
        }
    }

    Component {
        id: narrowRow
        RowLayout {
            spacing: 0
            PlayerArtwork {
                Layout.alignment: Qt.AlignVCenter
                track: bar.track
                size: 42
                circular: bar.vinyl
            }
            Item { Layout.preferredWidth: 12 }
            PlayerTitleBlock {
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: true
                track: bar.track
            }
            BarHeartButton {
                objectName: "likeButton"
                size: 34
                iconSize: 19
                isLiked: likes.liked
                tooltip: likes.liked ? ShellLanguage.pick("В любимых", "Favorited")
                                     : ShellLanguage.pick("Добавить в любимые", "Add to favorites")
                onTapped: if (bar.track) PlayerBarServices.toggleLike(bar.track)
            }
            Item { Layout.preferredWidth: 2 }
            MiniPlayerDownloadButton {
                track: bar.track
                narrowLayout: true
            }
            Item { Layout.preferredWidth: 2 }
            PlayerBarMoreMenu {
                track: bar.track
                onCopied: snack.show(ShellLanguage.pick("Название трека скопировано", "Track copied to clipboard"))
            }
            Item { Layout.preferredWidth: 4 }
            PlayPauseButton {
                objectName: "playPauseButton"
                size: 38
                iconSize: 18
                showSpinner: false
                isPlaying: chrome.isPlaying
                onClicked: chrome.playOrPause()
            }
            Item { Layout.preferredWidth: 4 }
            PlayerBarIconButton {
                objectName: "nextButton"
                icon: "qrc:/sorvane/icons/player/next.svg"
                iconSize: 20
                size: 36
                tooltip: ShellLanguage.pick("Следующий трек", "Next track")
                onClicked: chrome.next()
            }
        }
    }

    // A short floating confirmation above the bar.
    Rectangle {
        id: snack
        objectName: "playerBarSnack"
        property string text
        function show(message) {
            text = message;
            opacity = 1;
            snackTimer.restart();
        }
        anchors.horizontalCenter: parent.horizontalCenter
        y: -height - 12
        width: snackText.implicitWidth + 32
        height: 38
        radius: 10
        color: "#24242B"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 160 } }
        Text {
            id: snackText
            anchors.centerIn: parent
            text: snack.text
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
        }
        Timer {
            id: snackTimer
            interval: 2000
            onTriggered: snack.opacity = 0
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Sorvane

// The player bar's row in the wide layout: artwork, title, like, playlist, download, platform, menu,
// transport with the seek bar by style, and the right group. Its own file so that it and the types it
// uses load with the first track, not with every screen that places the bar.
RowLayout {
    // The bar it belongs to: its track, chrome, like state and layout choices.
    property Item bar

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
        // Filling (up to its 220) rather than fixed: a layout never shrinks a fixed item, and at the
        // narrowest window the title is what gives way.
        Layout.fillWidth: true
        track: bar.track
    }
    Item { Layout.preferredWidth: 8 }
    BarHeartButton {
        objectName: "likeButton"
        size: 32
        iconSize: 18
        isLiked: bar.likes.liked
        tooltip: bar.likes.liked ? ShellLanguage.pick("В любимых", "Favorited")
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
        onCopied: bar.showSnack(ShellLanguage.pick("Название трека скопировано", "Track copied to clipboard"))
    }
    Item { Layout.preferredWidth: 12 }

    // The centre: transport and the seek bar by style. Never narrower than its transport, so that
    // at the narrowest window the title gives way instead of the buttons running into their neighbours.
    Item {
        objectName: "playerBarCentre"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumWidth: bar.capsule ? capsuleTransport.implicitWidth + 8 + 32 + 60
                                         : rowTransport.implicitWidth + 16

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
                    // Steps with the time codes inside it where that moves it little.
                    value: PlayerBarServices.pacedProgress(capsuleBuilder.progress.positionMs,
                                                           capsuleBuilder.progress.durationMs,
                                                           width * Screen.devicePixelRatio)
                    positionMs: capsuleBuilder.progress.positionMs
                    durationMs: capsuleBuilder.progress.durationMs
                    isPlaying: capsuleBuilder.progress.isPlaying
                    trackId: bar.chrome.trackId
                    onSeek: (fraction) => capsuleBuilder.progress.seekFraction(fraction)
                }
            }
            TransportRow {
                id: capsuleTransport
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
                id: rowTransport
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
                            // Steps with the time code beside it where that moves it little.
                            value: PlayerBarServices.pacedProgress(rowBuilder.progress.positionMs,
                                                                   rowBuilder.progress.durationMs,
                                                                   width * Screen.devicePixelRatio)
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
        value: bar.chrome.volume
        onMoved: (v) => bar.chrome.setVolume(v)
    }
}

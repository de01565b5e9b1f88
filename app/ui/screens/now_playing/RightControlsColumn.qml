import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The desktop controls beside the artwork: title row, artists, timeline, visualiser strip,
// transport, volume and secondary buttons, and the next-up row with the similar-tracks button.
Column {
    id: col
    objectName: "rightControls"

    required property Item card
    readonly property var track: card.track
    readonly property color accent: card.accent
    readonly property color green: "#2ED970"
    readonly property color buttonColor: ShellAppearance.theme.effectiveButtonColor
    readonly property color onButton: ShellAppearance.luminance(buttonColor) > 0.5 ? "black" : "white"

    spacing: 0

    // 1: title row
    RowLayout {
        width: col.width
        spacing: 10
        Text {
            objectName: "npTitleText"
            Layout.fillWidth: true
            text: col.track ? col.track.title : ""
            color: "white"
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 32
            font.weight: Font.Bold
        }
        PlatformSwitcherBadge { track: col.track; size: 21 }
        BarHeartButton {
            objectName: "npLikeButton"
            size: 34
            iconSize: 20
            isLiked: col.card.likes.liked
            tooltip: col.card.likes.liked ? ShellLanguage.pick("В любимых", "Favorited")
                                          : ShellLanguage.pick("Добавить в любимые", "Add to favorites")
            onTapped: if (col.track) col.card.controller.toggleLikeLocal(col.track)
        }
        NowPlayingTrackMenu { track: col.track; controller: col.card.controller }
    }
    // 2: artists
    Loader {
        width: col.width
        readonly property url view: ShellMetrics.viewUrl("ClickableArtistsText")
        source: view
        onLoaded: {
            item.track = Qt.binding(() => col.track);
            item.pixelSize = 16;
            item.color = Qt.rgba(1, 1, 1, 0.65);
        }
    }
    Item { width: 1; height: 28 }
    // 3: timeline
    NowPlayingTimeline {
        width: col.width
        timeSize: 12
        sliderHeight: 20
        stretch: true
        previewTrack: col.card.previewTrack
        previewPosition: col.card.previewPosition
    }
    // 4: visualiser strip, or a 20 px gap for "none"
    Item { width: 1; height: col.card.visualizerStyle === "none" ? 20 : 10 }
    Rectangle {
        visible: col.card.visualizerStyle !== "none" || rightVisualizer.picturePath !== ""
        width: col.width
        height: visible ? 52 : 0
        radius: 8
        color: "transparent"
        clip: true
        AudioVisualizer {
            id: rightVisualizer
            objectName: "rightVisualizer"
            anchors.fill: parent
            style: col.card.visualizerStyle
            barCount: 32
            player: PlayerBarServices.player
            animationsPaused: !col.card.animating
            primaryColor: ShellAppearance.themeData ? ShellAppearance.accent : "#2ED970"
            secondaryColor: "#1DB954"
            VisualizerPicture {}
        }
    }
    Item { width: 1; height: col.card.visualizerStyle === "none" ? 0 : 14 }
    // 5: transport row
    RowLayout {
        width: col.width
        spacing: 14
        NowPlayingDownloadButton { objectName: "npDownloadButton"; track: col.track }
        Item { Layout.fillWidth: true }
        TransportIconButton {
            objectName: "npRepeatButton"
            icon: "qrc:/sorvane/icons/player/repeat.svg"
            size: 20
            color: col.card.chrome.isRepeatOne ? col.green : "white"
            accent: col.accent
            tooltip: ShellLanguage.pick("Повтор", "Repeat")
            onClicked: col.card.chrome.toggleRepeat()
        }
        TransportIconButton {
            objectName: "npPreviousButton"
            icon: "qrc:/sorvane/icons/player/previous.svg"
            size: 22
            accent: col.accent
            tooltip: ShellLanguage.pick("Предыдущий трек", "Previous track")
            onClicked: col.card.chrome.previous()
        }
        PlayPauseButton {
            objectName: "npPlayPauseButton"
            size: 52
            iconSize: 24
            isPlaying: col.card.chrome.isPlaying
            isBuffering: col.card.chrome.isBuffering
            onClicked: col.card.chrome.playOrPause()
        }
        TransportIconButton {
            objectName: "npNextButton"
            icon: "qrc:/sorvane/icons/player/next.svg"
            size: 22
            accent: col.accent
            tooltip: ShellLanguage.pick("Следующий трек", "Next track")
            onClicked: col.card.chrome.next()
        }
        TransportIconButton {
            objectName: "npShuffleButton"
            icon: "qrc:/sorvane/icons/player/shuffle.svg"
            size: 20
            color: col.card.chrome.isShuffle ? col.green : "white"
            accent: col.accent
            tooltip: ShellLanguage.pick("Случайный порядок", "Shuffle")
            onClicked: col.card.chrome.toggleShuffle()
        }
        Item { Layout.fillWidth: true }
        TransportIconButton {
            objectName: "npVocalPartsButton"
            icon: "qrc:/sorvane/icons/now_playing/vocal_parts.svg"
            size: 18
            color: col.card.splitVocals ? col.green : col.accent
            tooltip: col.card.splitVocals ? ShellLanguage.pick("Партии вокала: Вкл", "Vocal Parts: On")
                                          : ShellLanguage.pick("Партии вокала: Выкл", "Vocal Parts: Off")
            onClicked: col.card.toggleDualVocals()
        }
        // The lyrics toggle, once the lyrics view is part of the build.
        Rectangle {
            objectName: "lyricsToggle"
            visible: col.card.lyricsAvailable
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            Layout.leftMargin: -6
            radius: 8
            color: col.card.showLyrics ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
            Text {
                anchors.centerIn: parent
                text: "T"
                color: col.card.showLyrics ? col.green : col.accent
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            MouseArea {
                id: lyricsMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: col.card.toggleLyrics()
            }
            ShellToolTip {
                visible: lyricsMouse.containsMouse
                delay: 300
                text: col.card.showLyrics ? ShellLanguage.pick("Скрыть текст", "Hide lyrics")
                                                  : ShellLanguage.pick("Текст песни", "Lyrics")
            }
        }
    }
    Item { width: 1; height: 20 }
    // 6: secondary row
    RowLayout {
        width: col.width
        spacing: 0
        SvgIcon {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            source: col.card.chrome.volume === 0 ? "qrc:/sorvane/icons/now_playing/volume_off.svg"
                                                 : "qrc:/sorvane/icons/player/volume.svg"
            color: col.accent
        }
        Item { Layout.preferredWidth: 8 }
        VolumeSlider {
            objectName: "npVolumeSlider"
            Layout.preferredWidth: 76
            value: col.card.chrome.volume
            onMoved: (v) => col.card.chrome.setVolume(v)
        }
        Item { Layout.fillWidth: true }
        // Says what is asked of the streams: shown while high quality is chosen, and never for the
        // user's own files (their quality is the file's).
        Rectangle {
            objectName: "npQualityBadge"
            visible: !!col.card.controller.playerUi && col.card.controller.playerUi.highAudioQuality
                     && !!col.track && !col.card.controller.isLocal(col.track)
            Layout.preferredWidth: hq.implicitWidth + 10
            Layout.preferredHeight: hq.implicitHeight + 4
            radius: 5
            color: Qt.rgba(1, 1, 1, 0.08)
            border.width: 0.8
            border.color: Qt.rgba(1, 1, 1, 0.16)
            Text {
                id: hq
                anchors.centerIn: parent
                text: "HQ"
                color: Qt.rgba(1, 1, 1, 0.82)
                font.family: ShellAppearance.monoFontFamily
                font.pointSize: 10.5 * 0.75
                font.weight: Font.Bold
                font.letterSpacing: 0.4
            }
        }
        Item { Layout.preferredWidth: 14 }
        PlatformSwitcherBadge { track: col.track; size: 17 }
        Item { Layout.preferredWidth: 16 }
        TransportIconButton {
            objectName: "npVisualizerStyleButton"
            icon: VisualizerSettings.style === "none" ? "qrc:/sorvane/icons/now_playing/visualizer.svg"
                                                      : "qrc:/sorvane/icons/now_playing/visualizer_fill.svg"
            size: 17
            color: VisualizerSettings.style === "none" ? col.accent : ShellAppearance.accent
            tooltip: ShellLanguage.pick("Выбрать стиль визуализатора", "Choose visualizer style")
            onClicked: col.card.openVisualizerPicker()
        }
        Item { Layout.preferredWidth: 12 }
        TransportIconButton {
            objectName: "npEqualizerButton"
            icon: "qrc:/sorvane/icons/player/equalizer.svg"
            size: 17
            color: col.accent
            tooltip: ShellLanguage.pick("Эквалайзер", "Equalizer")
            onClicked: NavigationService.showEqualizer()
        }
        Item { Layout.preferredWidth: 12 }
        TransportIconButton {
            objectName: "npSpeedButton"
            icon: "qrc:/sorvane/icons/now_playing/speed.svg"
            size: 17
            accent: col.accent
            tooltip: ShellLanguage.pick("Скорость / Таймер", "Speed & Sleep Timer")
            onClicked: NavigationService.showSpeedAndSleepTimer()
        }
        Item { Layout.preferredWidth: 12; visible: comments.visible }
        TransportIconButton {
            id: comments
            objectName: "npCommentsButton"
            visible: col.track ? col.card.controller.isSoundCloud(col.track) : false
            icon: "qrc:/sorvane/icons/now_playing/comments.svg"
            size: 17
            accent: col.accent
            tooltip: ShellLanguage.pick("Комментарии SoundCloud", "SoundCloud Comments")
            onClicked: NavigationService.showComments(col.track)
        }
    }
    // 7: the mini-lyrics card
    Loader {
        width: col.width
        active: col.card.lyricsAvailable && col.card.lyricsUnderCover
        height: active ? 165 * col.card.miniLyricsValue : 0
        opacity: col.card.miniLyricsValue
        scale: 0.95 + 0.05 * col.card.miniLyricsValue
        clip: true
        sourceComponent: Item {
            Rectangle {
                y: 20
                width: parent.width
                height: 145
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.05)
                clip: true
                Loader {
                    anchors.fill: parent
                    source: col.card.lyricsViewUrl
                    onLoaded: if ("compact" in item) item.compact = true
                }
                TransportIconButton {
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 6
                    icon: "qrc:/sorvane/icons/now_playing/expand_half.svg"
                    size: 14
                    color: Qt.rgba(1, 1, 1, 0.7)
                    tooltip: ShellLanguage.pick("Развернуть на пол-экрана", "Expand half-screen")
                    onClicked: col.card.expandMiniLyrics()
                }
            }
        }
    }
    Item { width: 1; height: 32 }
    // 8: next-up and similar
    RowLayout {
        width: col.width
        spacing: 10
        RowLayout {
            objectName: "nextUpCard"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom
            spacing: 10
            readonly property var next: { col.card.chrome.notifyCount; ShellLanguage.isEn; return col.card.controller.nextUp(); }
            SvgIcon {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                source: "qrc:/sorvane/icons/player/queue.svg"
                color: col.accent
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "nextUpTitle"
                    width: parent.width
                    text: parent.parent.next.title
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "nextUpLine"
                    width: parent.width
                    text: parent.parent.next.line
                    color: Qt.rgba(1, 1, 1, 0.4)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: ShellAppearance.fontFamily
                    font.pointSize: 11.5 * 0.75
                }
            }
        }
        Rectangle {
            objectName: "similarButton"
            Layout.alignment: Qt.AlignBottom
            Layout.preferredWidth: similarRow.implicitWidth + 32
            Layout.preferredHeight: similarRow.implicitHeight + 16
            radius: 20
            color: col.buttonColor
            Row {
                id: similarRow
                anchors.centerIn: parent
                spacing: 6
                Item {
                    width: 15
                    height: 15
                    anchors.verticalCenter: parent.verticalCenter
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        visible: col.card.controller.loadingSimilar
                        running: visible
                    }
                    SvgIcon {
                        anchors.fill: parent
                        visible: !col.card.controller.loadingSimilar
                        source: "qrc:/sorvane/icons/now_playing/similar.svg"
                        color: col.onButton
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Similar"
                    color: col.onButton
                    font.family: ShellAppearance.fontFamily
                    font.pointSize: 12.5 * 0.75
                    font.weight: Font.Bold
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: if (col.track) col.card.controller.fetchSimilar(col.track)
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The narrow portrait player: header, artwork (smaller with the mini-lyrics card under it), title,
// timeline, transport and the row of chips and sheet buttons; with the large lyrics open, a header,
// the lyrics and a small transport block.
Item {
    id: root
    objectName: "mobilePortrait"

    required property Item card
    readonly property var track: card.track
    readonly property color accent: card.accent
    readonly property color green: "#2ED970"
    readonly property bool lyricsState: card.showLyrics && card.lyricsAvailable
    readonly property real art: card.controller.portraitArtwork(width, height, card.lyricsUnderCover && card.lyricsAvailable)

    // ---- lyrics state
    ColumnLayout {
        anchors.fill: parent
        visible: root.lyricsState
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            TransportIconButton {
                icon: "qrc:/sorvane/icons/now_playing/collapse.svg"; size: 24; accent: "white"
                tooltip: ShellLanguage.pick("Закрыть текст", "Close lyrics")
                onClicked: root.card.toggleLyrics()
            }
            Column {
                Layout.fillWidth: true
                Text {
                    width: parent.width
                    text: root.track ? root.track.title : ""
                    color: "white"; elide: Text.ElideRight
                    font.family: ShellAppearance.fontFamily; font.pixelSize: 14; font.weight: Font.Bold
                }
                Text {
                    width: parent.width
                    text: root.track ? root.track.artist : ""
                    color: Qt.rgba(1, 1, 1, 0.6); elide: Text.ElideRight
                    font.family: ShellAppearance.fontFamily; font.pixelSize: 12
                }
            }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/now_playing/lyrics.svg"; size: 20; accent: "white"
                tooltip: ShellLanguage.pick("Под обложку", "Under cover")
                onClicked: root.card.setLyricsFlags(false, true)
            }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/queue.svg"; size: 22; accent: "white"
                tooltip: ShellLanguage.pick("Очередь", "Queue")
                onClicked: NavigationService.showQueue()
            }
        }
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.lyricsState
            source: root.card.lyricsViewUrl
        }
        Column {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 6
            Layout.bottomMargin: 12
            spacing: 6
            NowPlayingTimeline {
                width: parent.width; timeSize: 10.5; sliderHeight: 16; stretch: true
                previewTrack: root.card.previewTrack; previewPosition: root.card.previewPosition
            }
            RowLayout {
                width: parent.width
                Item { Layout.fillWidth: true }
                TransportIconButton { icon: "qrc:/sorvane/icons/player/previous.svg"; size: 24; accent: "white"; onClicked: root.card.chrome.previous() }
                Item { Layout.fillWidth: true }
                PlayPauseButton { size: 50; iconSize: 24; showSpinner: false; isPlaying: root.card.chrome.isPlaying; onClicked: root.card.chrome.playOrPause() }
                Item { Layout.fillWidth: true }
                TransportIconButton { icon: "qrc:/sorvane/icons/player/next.svg"; size: 24; accent: "white"; onClicked: root.card.chrome.next() }
                Item { Layout.fillWidth: true }
            }
        }
    }

    // ---- normal state
    Column {
        id: main
        visible: !root.lyricsState
        x: 24
        width: root.width - 48
        height: root.height
        readonly property real fixed: header.height + artBox.height + mini.height + title.height + 12 + timeline.height
                                      + transport.height + bottom.height + 4
        readonly property real unit: Math.max(0, root.height - fixed) / 11

        // 1: header
        Item {
            id: header
            width: parent.width
            height: 48
            TransportIconButton {
                objectName: "npCollapseButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                icon: "qrc:/sorvane/icons/now_playing/collapse.svg"; size: 24; accent: "white"
                tooltip: ShellLanguage.pick("Свернуть", "Collapse")
                onClicked: root.card.dismiss()
            }
            Column {
                anchors.centerIn: parent
                spacing: 2
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: ShellLanguage.pick("СЕЙЧАС ИГРАЕТ", "NOW PLAYING")
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.family: ShellAppearance.fontFamily; font.pixelSize: 10; font.weight: Font.Bold; font.letterSpacing: 1.2
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 5
                    ServiceBadgeIcon { track: root.track; iconSize: 12; width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: root.track ? root.track.sourceDisplayName : ""
                        color: Qt.rgba(1, 1, 1, 0.8)
                        font.family: ShellAppearance.fontFamily; font.pixelSize: 11; font.weight: Font.Medium
                    }
                }
            }
            TransportIconButton {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: "qrc:/sorvane/icons/player/queue.svg"; size: 22; accent: "white"
                tooltip: ShellLanguage.pick("Очередь треков", "Queue")
                onClicked: NavigationService.showQueue()
            }
        }
        Item { width: 1; height: main.unit * 2 }
        // 3: artwork
        Item {
            id: artBox
            width: parent.width
            height: root.art
            Behavior on height { NumberAnimation { duration: 320; easing.type: Easing.InOutCubic } }
            NowPlayingArtwork {
                anchors.horizontalCenter: parent.horizontalCenter
                size: artBox.height
                track: root.track
                playing: root.card.chrome.isPlaying
                accent: root.accent
            }
        }
        // 4: mini-lyrics card
        Item {
            id: mini
            width: parent.width
            height: root.card.lyricsUnderCover && root.card.lyricsAvailable ? 8 + root.card.controller.miniLyricsHeight(root.height) : 0
            Behavior on height { NumberAnimation { duration: 320; easing.type: Easing.InOutCubic } }
            clip: true
            Rectangle {
                y: 8
                width: parent.width
                height: Math.max(0, parent.height - 8)
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.05)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)
                clip: true
                Loader { anchors.fill: parent; active: mini.height > 0; source: root.card.lyricsViewUrl; onLoaded: if ("compact" in item) item.compact = true }
                TransportIconButton {
                    anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 4
                    icon: "qrc:/sorvane/icons/now_playing/expand_half.svg"; size: 16; color: Qt.rgba(1, 1, 1, 0.7)
                    tooltip: ShellLanguage.pick("Развернуть на весь экран", "Fullscreen")
                    onClicked: root.card.setLyricsFlags(true, false)
                }
            }
        }
        Item { width: 1; height: main.unit * 3 }
        // 6: title row
        RowLayout {
            id: title
            width: parent.width
            spacing: 0
            Column {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    objectName: "npTitleText"
                    width: parent.width
                    text: root.track ? root.track.title : ""
                    color: "white"; elide: Text.ElideRight; maximumLineCount: 1
                    font.family: ShellAppearance.fontFamily; font.pixelSize: 20; font.weight: Font.Bold; font.letterSpacing: -0.4
                }
                Loader {
                    width: parent.width
                    source: ShellMetrics.viewUrl("ClickableArtistsText")
                    onLoaded: { item.track = Qt.binding(() => root.track); item.pixelSize = 14; item.color = Qt.rgba(1, 1, 1, 0.65); }
                }
            }
            Item { Layout.preferredWidth: 12 }
            BarHeartButton {
                size: 34; iconSize: 26
                isLiked: root.card.likes.liked
                tooltip: root.card.likes.liked ? ShellLanguage.pick("В любимых", "Favorited") : ShellLanguage.pick("Добавить в любимые", "Add to favorites")
                onTapped: if (root.track) root.card.controller.toggleLikeMirrored(root.track)
            }
            Item { Layout.preferredWidth: 4 }
            NowPlayingTrackMenu { track: root.track; compact: true; controller: root.card.controller }
        }
        Item { width: 1; height: 12 }
        NowPlayingTimeline {
            id: timeline
            width: parent.width; timeSize: 11; sliderHeight: 18; stretch: true
            previewTrack: root.card.previewTrack; previewPosition: root.card.previewPosition
        }
        Item { width: 1; height: main.unit * 2 }
        // 10: transport
        RowLayout {
            id: transport
            width: parent.width
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/shuffle.svg"; size: 22
                color: root.card.chrome.isShuffle ? root.green : Qt.rgba(1, 1, 1, 0.7)
                tooltip: ShellLanguage.pick("Случайный порядок", "Shuffle")
                onClicked: root.card.chrome.toggleShuffle()
            }
            Item { Layout.fillWidth: true }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/previous.svg"; size: 32; accent: "white"
                tooltip: ShellLanguage.pick("Предыдущий трек", "Previous track")
                onClicked: root.card.chrome.previous()
            }
            Item { Layout.fillWidth: true }
            PlayPauseButton {
                objectName: "npPlayPauseButton"
                size: 64; iconSize: 30
                isPlaying: root.card.chrome.isPlaying
                isBuffering: root.card.chrome.isBuffering
                onClicked: root.card.chrome.playOrPause()
            }
            Item { Layout.fillWidth: true }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/next.svg"; size: 32; accent: "white"
                tooltip: ShellLanguage.pick("Следующий трек", "Next track")
                onClicked: root.card.chrome.next()
            }
            Item { Layout.fillWidth: true }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/repeat.svg"; size: 22
                color: root.card.chrome.isRepeatOne ? root.green : Qt.rgba(1, 1, 1, 0.7)
                tooltip: ShellLanguage.pick("Повтор", "Repeat")
                onClicked: root.card.chrome.toggleRepeat()
            }
        }
        Item { width: 1; height: main.unit * 2 }
        // 12: chips and sheet buttons
        RowLayout {
            id: bottom
            width: parent.width
            NowPlayingPill {
                visible: root.card.lyricsAvailable
                text: ShellLanguage.pick("Текст", "Lyrics"); textSize: 12; weight: Font.Bold; padH: 14; padV: 8
                on: root.card.showLyrics
                onClicked: root.card.toggleLyrics()
            }
            Item { Layout.fillWidth: true; visible: root.card.lyricsAvailable }
            NowPlayingPill {
                visible: root.card.lyricsAvailable
                icon: "qrc:/sorvane/icons/now_playing/lyrics.svg"
                // A narrow phone keeps the glyph alone, so the row of sheet buttons fits.
                text: root.width < 360 ? "" : ShellLanguage.pick("Под обложкой", "Under Cover"); padH: 10; padV: 8
                tooltip: ShellLanguage.pick("Под обложкой", "Under Cover")
                on: root.card.lyricsUnderCover
                onClicked: root.card.toggleLyricsUnderCover()
            }
            Item { Layout.fillWidth: true; visible: root.card.lyricsAvailable }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/equalizer.svg"; size: 20; color: Qt.rgba(1, 1, 1, 0.75)
                tooltip: ShellLanguage.pick("Эквалайзер", "Equalizer")
                onClicked: NavigationService.showEqualizer()
            }
            Item { Layout.fillWidth: true }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/now_playing/speed.svg"; size: 20; color: Qt.rgba(1, 1, 1, 0.75)
                tooltip: ShellLanguage.pick("Скорость и таймер сна", "Speed & Sleep Timer")
                onClicked: NavigationService.showSpeedAndSleepTimer()
            }
            Item { Layout.fillWidth: true }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/queue.svg"; size: 20; color: Qt.rgba(1, 1, 1, 0.75)
                tooltip: ShellLanguage.pick("Очередь", "Queue")
                onClicked: NavigationService.showQueue()
            }
        }
        Item { width: 1; height: 4 }
    }
}

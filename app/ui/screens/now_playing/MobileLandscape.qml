import QtQuick
import QtQuick.Layouts
import Sorvane

// The short, wide narrow player: the collapse button over the artwork, and beside it the title row,
// timeline and one row of controls.
RowLayout {
    id: root
    objectName: "mobileLandscape"

    required property Item card
    readonly property var track: card.track
    readonly property color green: "#2ED970"
    spacing: 24

    Column {
        Layout.alignment: Qt.AlignVCenter
        spacing: 4
        TransportIconButton {
            objectName: "npCollapseButton"
            icon: "qrc:/sorvane/icons/now_playing/collapse.svg"; size: 22; accent: "white"
            tooltip: ShellLanguage.pick("Свернуть", "Collapse")
            onClicked: root.card.dismiss()
        }
        NowPlayingArtwork {
            size: root.card.controller.landscapeArtwork(root.card.height)
            track: root.track
            playing: root.card.chrome.isPlaying
            accent: root.card.accent
        }
    }
    Column {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 8
        RowLayout {
            width: parent.width
            spacing: 4
            Column {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    width: parent.width
                    text: root.track ? root.track.title : ""
                    color: "white"; elide: Text.ElideRight
                    font.family: ShellAppearance.fontFamily; font.pixelSize: 18; font.weight: Font.Bold
                }
                Loader {
                    width: parent.width
                    source: ShellMetrics.viewUrl("ClickableArtistsText")
                    onLoaded: { item.track = Qt.binding(() => root.track); item.pixelSize = 13; item.color = Qt.rgba(1, 1, 1, 0.65); }
                }
            }
            BarHeartButton {
                size: 30; iconSize: 22
                isLiked: root.card.likes.liked
                onTapped: if (root.track) root.card.controller.toggleLikeMirrored(root.track)
            }
            NowPlayingTrackMenu { track: root.track; compact: true; controller: root.card.controller }
        }
        NowPlayingTimeline {
            width: parent.width; timeSize: 10.5; sliderHeight: 16; stretch: true
            previewTrack: root.card.previewTrack; previewPosition: root.card.previewPosition
        }
        RowLayout {
            width: parent.width
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/shuffle.svg"; size: 20; accent: "white"
                color: root.card.chrome.isShuffle ? root.green : "white"
                onClicked: root.card.chrome.toggleShuffle()
            }
            Item { Layout.fillWidth: true }
            TransportIconButton { icon: "qrc:/sorvane/icons/player/previous.svg"; size: 26; accent: "white"; onClicked: root.card.chrome.previous() }
            Item { Layout.fillWidth: true }
            PlayPauseButton { size: 48; iconSize: 24; showSpinner: false; isPlaying: root.card.chrome.isPlaying; onClicked: root.card.chrome.playOrPause() }
            Item { Layout.fillWidth: true }
            TransportIconButton { icon: "qrc:/sorvane/icons/player/next.svg"; size: 26; accent: "white"; onClicked: root.card.chrome.next() }
            Item { Layout.fillWidth: true }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/repeat.svg"; size: 20; accent: "white"
                color: root.card.chrome.isRepeatOne ? root.green : "white"
                onClicked: root.card.chrome.toggleRepeat()
            }
            Item { Layout.fillWidth: true; visible: root.card.lyricsAvailable }
            TransportIconButton {
                visible: root.card.lyricsAvailable
                icon: "qrc:/sorvane/icons/now_playing/lyrics.svg"; size: 20; accent: "white"
                color: root.card.showLyrics ? root.green : "white"
                tooltip: ShellLanguage.pick("Текст", "Lyrics")
                onClicked: root.card.toggleLyrics()
            }
            Item { Layout.fillWidth: true }
            TransportIconButton {
                icon: "qrc:/sorvane/icons/player/queue.svg"; size: 20; accent: "white"
                tooltip: ShellLanguage.pick("Очередь", "Queue")
                onClicked: NavigationService.showQueue()
            }
        }
    }
}

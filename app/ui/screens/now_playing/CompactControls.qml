import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The controls under the artwork while the desktop lyrics are open: title row, artists, timeline,
// visualiser strip, one transport row, volume and the queue link.
Column {
    id: col
    objectName: "compactControls"

    required property Item card
    readonly property var track: card.track
    readonly property color accent: card.accent
    readonly property color green: "#2ED970"

    spacing: 0

    Item { width: 1; height: 10 }
    RowLayout {
        width: col.width
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: col.track ? col.track.title : ""
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: ShellAppearance.fontFamily
            font.pointSize: 16.5 * 0.75
            font.weight: Font.Bold
        }
        ServiceBadgeIcon { track: col.track; iconSize: 14; Layout.preferredWidth: 14; Layout.preferredHeight: 14 }
        BarHeartButton {
            size: 26
            iconSize: 15
            isLiked: col.card.likes.liked
            tooltip: col.card.likes.liked ? ShellLanguage.pick("В любимых", "Favorited")
                                          : ShellLanguage.pick("Добавить в любимые", "Add to favorites")
            onTapped: if (col.track) col.card.controller.toggleLikeLocal(col.track)
        }
        NowPlayingTrackMenu { track: col.track; compact: true; controller: col.card.controller }
    }
    Item { width: 1; height: 2 }
    Loader {
        width: col.width
        source: ShellMetrics.viewUrl("ClickableArtistsText")
        onLoaded: {
            item.track = Qt.binding(() => col.track);
            item.pixelSize = 12.5;
            item.color = Qt.rgba(1, 1, 1, 0.6);
        }
    }
    Item { width: 1; height: 8 }
    NowPlayingTimeline {
        width: col.width
        timeSize: 10.5
        sliderHeight: 16
        previewTrack: col.card.previewTrack
        previewPosition: col.card.previewPosition
    }
    Item { width: 1; height: col.card.visualizerStyle === "none" ? 0 : 6 }
    Rectangle {
        visible: col.card.visualizerStyle !== "none" || compactVisualizer.picturePath !== ""
        width: col.width
        height: visible ? 28 : 0
        radius: 6
        color: "transparent"
        clip: true
        AudioVisualizer {
            id: compactVisualizer
            objectName: "compactVisualizer"
            anchors.fill: parent
            style: col.card.visualizerStyle
            barCount: 32
            player: PlayerBarServices.player
            animationsPaused: !col.card.animating
            primaryColor: ShellAppearance.accent
            secondaryColor: "#1DB954"
            VisualizerPicture {}
        }
    }
    Item { width: 1; height: 6 }
    RowLayout {
        width: col.width
        spacing: 0
        TransportIconButton {
            icon: "qrc:/sorvane/icons/player/shuffle.svg"; size: 16; accent: col.accent
            color: col.card.chrome.isShuffle ? col.green : "white"
            tooltip: ShellLanguage.pick("Случайный порядок", "Shuffle")
            onClicked: col.card.chrome.toggleShuffle()
        }
        Item { Layout.fillWidth: true }
        TransportIconButton {
            icon: "qrc:/sorvane/icons/player/previous.svg"; size: 18; accent: col.accent
            tooltip: ShellLanguage.pick("Предыдущий трек", "Previous track")
            onClicked: col.card.chrome.previous()
        }
        Item { Layout.fillWidth: true }
        PlayPauseButton {
            size: 36
            iconSize: 17
            isPlaying: col.card.chrome.isPlaying
            isBuffering: col.card.chrome.isBuffering
            onClicked: col.card.chrome.playOrPause()
        }
        Item { Layout.fillWidth: true }
        TransportIconButton {
            icon: "qrc:/sorvane/icons/player/next.svg"; size: 18; accent: col.accent
            tooltip: ShellLanguage.pick("Следующий трек", "Next track")
            onClicked: col.card.chrome.next()
        }
        Item { Layout.fillWidth: true }
        TransportIconButton {
            icon: "qrc:/sorvane/icons/player/repeat.svg"; size: 16; accent: col.accent
            color: col.card.chrome.isRepeatOne ? col.green : "white"
            tooltip: ShellLanguage.pick("Повтор", "Repeat")
            onClicked: col.card.chrome.toggleRepeat()
        }
        Item { Layout.fillWidth: true }
        TransportIconButton {
            icon: "qrc:/sorvane/icons/player/equalizer.svg"; size: 16; accent: col.accent
            tooltip: ShellLanguage.pick("Эквалайзер", "Equalizer")
            onClicked: NavigationService.showEqualizer()
        }
        Item { Layout.fillWidth: true; visible: col.card.lyricsAvailable }
        TransportIconButton {
            visible: col.card.lyricsAvailable
            label: "T"; size: 20; accent: col.accent
            color: col.card.showLyrics ? col.green : "white"
            tooltip: col.card.showLyrics ? ShellLanguage.pick("Скрыть текст", "Hide Lyrics") : ShellLanguage.pick("Текст песни", "Lyrics")
            onClicked: col.card.toggleLyrics()
        }
        Item { Layout.fillWidth: true }
        TransportIconButton {
            icon: "qrc:/sorvane/icons/now_playing/vocal_parts.svg"; size: 16
            color: col.card.splitVocals ? col.green : col.accent
            tooltip: col.card.splitVocals ? ShellLanguage.pick("Партии вокала: Вкл", "Vocal Parts: On")
                                          : ShellLanguage.pick("Партии вокала: Выкл", "Vocal Parts: Off")
            onClicked: col.card.toggleDualVocals()
        }
        Item { Layout.fillWidth: true }
        NowPlayingDownloadButton { objectName: "npCompactDownloadButton"; track: col.track; compact: true }
    }
    Item { width: 1; height: 8 }
    RowLayout {
        width: col.width
        spacing: 8
        SvgIcon {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            source: col.card.chrome.volume === 0 ? "qrc:/sorvane/icons/now_playing/volume_off.svg"
                                                 : "qrc:/sorvane/icons/player/volume.svg"
            color: col.accent
        }
        VolumeSlider {
            Layout.fillWidth: true
            value: col.card.chrome.volume
            onMoved: (v) => col.card.chrome.setVolume(v)
        }
    }
    Item { width: 1; height: 4 }
    QueueLink { card: col.card; width: col.width }
}

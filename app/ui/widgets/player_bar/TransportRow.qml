import QtQuick
import Sorvane

// Shuffle, previous, play/pause, next and repeat, as narrow as its content.
Row {
    id: row

    property var chrome
    property real playSize: 32
    property real playIconSize: 15
    readonly property color on: "#1DB954"
    readonly property color off: Qt.rgba(1, 1, 1, 0.55)

    spacing: 0

    PlayerBarIconButton {
        objectName: "shuffleButton"
        anchors.verticalCenter: parent.verticalCenter
        icon: "qrc:/sorvane/icons/player/shuffle.svg"
        iconSize: 16
        color: row.chrome && row.chrome.isShuffle ? row.on : row.off
        tooltip: ShellLanguage.pick("Случайный порядок", "Shuffle")
        onClicked: row.chrome.toggleShuffle()
    }
    PlayerBarIconButton {
        objectName: "previousButton"
        anchors.verticalCenter: parent.verticalCenter
        icon: "qrc:/sorvane/icons/player/previous.svg"
        iconSize: 17
        tooltip: ShellLanguage.pick("Предыдущий трек", "Previous track")
        onClicked: row.chrome.previous()
    }
    Item { width: 4; height: 1 }
    PlayPauseButton {
        objectName: "playPauseButton"
        anchors.verticalCenter: parent.verticalCenter
        size: row.playSize
        iconSize: row.playIconSize
        isPlaying: row.chrome ? row.chrome.isPlaying : false
        isBuffering: row.chrome ? row.chrome.isBuffering : false
        onClicked: row.chrome.playOrPause()
    }
    Item { width: 4; height: 1 }
    PlayerBarIconButton {
        objectName: "nextButton"
        anchors.verticalCenter: parent.verticalCenter
        icon: "qrc:/sorvane/icons/player/next.svg"
        iconSize: 17
        tooltip: ShellLanguage.pick("Следующий трек", "Next track")
        onClicked: row.chrome.next()
    }
    PlayerBarIconButton {
        objectName: "repeatButton"
        anchors.verticalCenter: parent.verticalCenter
        icon: "qrc:/sorvane/icons/player/repeat.svg"
        iconSize: 16
        color: row.chrome && row.chrome.isRepeatOne ? row.on : row.off
        tooltip: ShellLanguage.pick("Повтор", "Repeat")
        onClicked: row.chrome.toggleRepeat()
    }
}

import QtQuick
import QtQuick.Layouts
import Sorvane

// The player bar's row in the narrow layout: artwork, title, like, download, menu, play/pause and
// next. Its own file so that it and the types it uses load with the first track.
RowLayout {
    // The bar it belongs to: its track, chrome, like state and layout choices.
    property Item bar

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
        isLiked: bar.likes.liked
        tooltip: bar.likes.liked ? ShellLanguage.pick("В любимых", "Favorited")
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
        onCopied: bar.showSnack(ShellLanguage.pick("Название трека скопировано", "Track copied to clipboard"))
    }
    Item { Layout.preferredWidth: 4 }
    PlayPauseButton {
        objectName: "playPauseButton"
        size: 38
        iconSize: 18
        showSpinner: false
        isPlaying: bar.chrome.isPlaying
        onClicked: bar.chrome.playOrPause()
    }
    Item { Layout.preferredWidth: 4 }
    PlayerBarIconButton {
        objectName: "nextButton"
        icon: "qrc:/sorvane/icons/player/next.svg"
        iconSize: 20
        size: 36
        tooltip: ShellLanguage.pick("Следующий трек", "Next track")
        onClicked: bar.chrome.next()
    }
}

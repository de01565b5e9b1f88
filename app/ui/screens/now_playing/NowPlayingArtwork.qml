import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Sorvane

// The view's artwork: a rounded square with a shadow (a turning record in the vinyl layout), the
// local file or the network picture of the track, a placeholder glyph when there is none or it
// fails, and the add-to-playlist button on its bottom-right corner.
Item {
    id: root
    objectName: "nowPlayingArtwork"

    property var track
    property real size: 300
    property bool playing: false
    property color accent: "#A3A3A8"
    readonly property bool large: size > 250
    readonly property real radius: large ? 16 : 12
    readonly property var choice: track ? PlayerBarServices.artworkWith(track, BackgroundService.customCoverPath, BackgroundService.customCoverOverrideAll) : ({ kind: "placeholder" })
    readonly property bool showsPicture: choice.kind === "local" || choice.kind === "url"
    readonly property bool vinyl: PlayerUiSettings.isVinyl
    // The software scene graph draws no mask: there the picture and its stand-ins cut their own
    // corners (a circle on the record).
    function ownCorners(w, h) { return SceneEffects.software ? (root.vinyl ? Math.min(w, h) / 2 : root.radius) : 0 }

    implicitWidth: size
    implicitHeight: size

    Component {
        id: picture
        Item {
            NetworkImageView {
                anchors.fill: parent
                visible: root.showsPicture
                source: root.showsPicture ? (root.choice.source || "") : ""
                headers: root.choice.headers || ({})
                radius: root.ownCorners(width, height)
                placeholder: loadingBox
                // A picture that fails gives way to the custom cover when its file is there.
                errorFallback: !root.showsPicture ? null : root.choice.customExists ? customFallback : fallback
            }
            Loader {
                anchors.fill: parent
                active: root.choice.kind === "placeholder" || root.choice.kind === "custom"
                sourceComponent: root.choice.kind === "custom" ? customCover : emptyFallback
            }
        }
    }
    Component { id: loadingBox; Rectangle { color: "#141416"; radius: root.ownCorners(width, height) } }
    Component { id: customCover; CustomCoverView { path: root.choice.customPath || ""; radius: root.ownCorners(width, height); fallback: emptyFallback } }
    Component { id: customFallback; CustomCoverView { path: root.choice.customPath || ""; radius: root.ownCorners(width, height); fallback: root.trackFallback } }
    readonly property Component trackFallback: fallback
    Component {
        id: fallback
        Rectangle {
            color: "#141416"
            radius: root.ownCorners(width, height)
            SvgIcon {
                anchors.centerIn: parent
                width: 64
                height: 64
                source: "qrc:/sorvane/icons/now_playing/music_note.svg"
                color: "white"
            }
        }
    }
    Component {
        id: emptyFallback
        Rectangle {
            color: "#141416"
            radius: root.ownCorners(width, height)
            SvgIcon {
                anchors.centerIn: parent
                width: 80
                height: 80
                source: "qrc:/sorvane/icons/now_playing/empty_artwork.svg"
                color: "white"
            }
        }
    }

    // The square frame.
    Item {
        anchors.fill: parent
        visible: !root.vinyl
        LazyGlow {
            anchors.fill: square
            anchors.topMargin: root.large ? 12 : 6
            anchors.bottomMargin: root.large ? -12 : -6
            glowRadius: root.large ? 16 : 9
            cornerRadius: root.radius + glowRadius
            color: Qt.rgba(0, 0, 0, 0.6)
        }
        Rectangle {
            id: square
            anchors.fill: parent
            radius: root.radius
            color: "#141416"
            layer.enabled: !SceneEffects.software
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: square.width; height: square.height; radius: root.radius }
            }
            Loader {
                anchors.fill: parent
                active: !root.vinyl
                sourceComponent: picture
            }
        }
    }

    VinylRecord {
        objectName: "vinylRecord"
        anchors.fill: parent
        visible: root.vinyl
        active: root.vinyl
        playing: root.playing
        artwork: picture
    }

    // Whether the track is in one of the user's playlists (asked again whenever the playlists change).
    QtObject {
        id: inPlaylist
        readonly property bool inAnyPlaylist: CloudPlaylists.revision >= 0 && root.track !== null && root.track !== undefined
                                              && CloudPlaylists.isInAnyPlaylist(root.track)
    }
    FloatingCircleButton {
        objectName: "addToPlaylistButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.large ? 14 : 8
        size: root.large ? 42 : 32
        iconSize: root.large ? 19 : 15
        icon: inPlaylist.inAnyPlaylist ? "qrc:/sorvane/icons/now_playing/check.svg" : "qrc:/sorvane/icons/player/plus_circle.svg"
        iconColor: inPlaylist.inAnyPlaylist ? "#2ED970" : root.accent
        tooltip: inPlaylist.inAnyPlaylist ? ShellLanguage.pick("В плейлисте", "In playlist")
                                          : ShellLanguage.pick("Добавить в плейлист", "Add to playlist")
        onClicked: if (root.track) NavigationService.showAddToPlaylist(root.track)
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The bar's artwork in a thin light frame (a circle in the vinyl layout), cross-fading on a track
// change, with the service badge that opens the platform switcher.
Item {
    id: root
    objectName: "playerArtwork"

    property var track
    property real size: 44
    property bool circular: false
    readonly property real frameRadius: circular ? size / 2 : 6
    readonly property real imageRadius: circular ? size / 2 - 1 : 5
    readonly property var choice: track ? PlayerBarServices.artworkWith(track, BackgroundService.customCoverPath, BackgroundService.customCoverOverrideAll) : ({ kind: "placeholder" })
    readonly property bool showsPicture: choice.kind === "local" || choice.kind === "url"
    readonly property string trackId: track ? track.id : ""

    implicitWidth: size
    implicitHeight: size

    property bool _ready: false
    Component.onCompleted: _ready = true
    onTrackIdChanged: if (_ready) fade.restart()

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: root.frameRadius
        color: "#17171C"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)

        Item {
            id: picture
            anchors.fill: parent
            anchors.margins: 1
            NumberAnimation { id: fade; target: picture; property: "opacity"; from: 0; to: 1; duration: 250 }

            NetworkImageView {
                id: image
                anchors.fill: parent
                visible: root.showsPicture
                source: root.showsPicture ? (root.choice.source || "") : ""
                headers: root.choice.headers || ({})
                radius: root.imageRadius
                placeholder: placeholderComponent
                // A picture that fails gives way to the custom cover when one is set.
                errorFallback: !root.showsPicture ? null : root.choice.fallbackToCustom ? customCover : placeholderComponent
            }
            Loader {
                anchors.fill: parent
                active: root.choice.kind === "placeholder" || root.choice.kind === "custom"
                sourceComponent: root.choice.kind === "custom" ? customCover : placeholderComponent
            }
        }
    }

    Component {
        id: customCover
        CustomCoverView { path: root.choice.customPath || ""; radius: root.imageRadius; fallback: placeholderComponent }
    }
    Component {
        id: placeholderComponent
        Rectangle {
            radius: root.imageRadius
            gradient: Gradient {
                GradientStop { position: 0; color: "#24242B" }
                GradientStop { position: 1; color: "#141418" }
            }
            SvgIcon {
                anchors.centerIn: parent
                width: 20
                height: 20
                source: "qrc:/sorvane/icons/player/music_note.svg"
                color: Qt.rgba(1, 1, 1, 0.35)
            }
        }
    }

    // The service badge over the bottom-right corner.
    Rectangle {
        id: badge
        objectName: "artworkServiceBadge"
        width: 18
        height: 18
        radius: 9
        x: root.width - width + 3
        y: root.height - height + 3
        color: "#0E0E12"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
        ServiceBadgeIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            iconSize: 12
            track: root.track
        }
        MouseArea {
            id: badgeMouse
            anchors.fill: parent
            anchors.margins: -2
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: if (root.track) NavigationService.showPlatformSwitcher(root.track)
        }
        ShellToolTip {
            visible: badgeMouse.containsMouse
            delay: 300
            text: ShellLanguage.pick("Сменить площадку", "Switch platform")
        }
    }
}

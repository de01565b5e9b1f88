import QtQuick
import Sorvane

// The track's service glyph: the shared service icon view when the build has it, else the service's
// initial on its colour.
Item {
    id: root

    property var track
    property real iconSize: 12
    readonly property url sharedIcon: ShellMetrics.viewUrl("SourceServiceIcon")
    readonly property string serviceName: track ? track.sourceDisplayName : ""
    readonly property var colours: ({
        "SoundCloud": "#FF5500", "Spotify": "#1DB954", "Yandex Music": "#FFCC00", "Яндекс Музыка": "#FFCC00",
        "YouTube Music": "#FF0033", "Hitmo": "#8B5CF6", "VK Music": "#0077FF", "VK Музыка": "#0077FF",
        "Local File": "#9CA3AF", "Локальный": "#9CA3AF", "Sorvy-sound": "#2ED970"
    })

    implicitWidth: iconSize
    implicitHeight: iconSize

    Loader {
        id: shared
        anchors.fill: parent
        active: root.sharedIcon.toString() !== ""
        source: root.sharedIcon
        onLoaded: {
            if ("source" in item && root.track) item.source = root.track.source;
            if ("size" in item) item.size = root.iconSize;
        }
    }
    Connections {
        target: root
        function onTrackChanged() {
            if (shared.item && "source" in shared.item && root.track) shared.item.source = root.track.source;
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: shared.status !== Loader.Ready
        radius: width / 2
        color: root.colours[root.serviceName] || "#6B7280"
        Text {
            anchors.centerIn: parent
            text: root.serviceName.length > 0 ? root.serviceName.charAt(0).toUpperCase() : "?"
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: Math.max(6, Math.round(root.iconSize * 0.62))
            font.weight: Font.Black
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The track's service badge; a click opens the platform switcher.
Item {
    id: root
    property var track
    property real size: 21
    implicitWidth: size
    implicitHeight: size

    ServiceBadgeIcon {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        iconSize: root.size
        track: root.track
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.track) NavigationService.showPlatformSwitcher(root.track)
    }
    ShellToolTip {
        visible: mouse.containsMouse
        delay: 300
        text: ShellLanguage.pick("Сменить площадку (источник трека)", "Switch platform / source")
    }
}

import QtQuick
import Sorvane

// The bar's volume, 0 to 100: a 3 px track with a small round thumb; every change is applied at once.
Item {
    id: root
    objectName: "volumeSlider"

    property real value: 100
    signal moved(real value)

    implicitWidth: 84
    implicitHeight: 20

    readonly property real fraction: Math.max(0, Math.min(1, value / 100))

    Rectangle {
        id: track
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        height: 3
        radius: 1.5
        color: Qt.rgba(1, 1, 1, 0.16)
        Rectangle {
            width: root.fraction * parent.width
            height: parent.height
            radius: 1.5
            color: "white"
        }
        Rectangle {
            x: root.fraction * parent.width - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: "white"
            opacity: mouse.pressed ? 0.16 : (mouse.containsMouse ? 0.08 : 0)
        }
        Rectangle {
            x: root.fraction * parent.width - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: "white"
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.PointingHandCursor
        function apply(x) {
            const v = Math.max(0, Math.min(1, (x - track.x) / track.width)) * 100;
            root.moved(v);
        }
        onPressed: (mouse) => apply(mouse.x)
        onPositionChanged: (mouse) => { if (pressed) apply(mouse.x); }
    }
}

import QtQuick
import Sorvane

// The window's switch: shows the value it is given and reports a flip; it changes only when the
// page gives it the new value. `tint` colours the track when on.
Item {
    id: sw
    property bool checked: false
    property color tint: Qt.rgba(1, 1, 1, 0.38)
    signal toggled(bool value)

    implicitWidth: 42 * 0.82 + 6
    implicitHeight: 26
    activeFocusOnTab: true
    Keys.onSpacePressed: sw.toggled(!sw.checked)

    Rectangle {
        id: track
        anchors.centerIn: parent
        width: 42 * 0.82
        height: 24 * 0.82
        radius: height / 2
        color: sw.checked ? sw.tint : Qt.rgba(1, 1, 1, 0.12)
        border.width: sw.activeFocus ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, 0.6)
        Behavior on color { ColorAnimation { duration: 150 } }
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: sw.checked ? parent.width - width - 2 : 2
            color: "white"
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: sw.toggled(!sw.checked)
    }
}

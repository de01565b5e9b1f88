import QtQuick
import QtQuick.Controls
import Sorvane

// A compact icon button of a track row.
Item {
    id: button

    property string icon
    property color iconColor: "white"
    property string tooltip
    signal triggered()

    width: 30
    height: 30

    Rectangle {
        anchors.fill: parent
        radius: 15
        color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
    }
    SvgIcon {
        anchors.centerIn: parent
        width: 16
        height: 16
        source: "qrc:/sorvane/icons/" + button.icon + ".svg"
        color: button.iconColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.triggered()
    }
    ShellToolTip {
        visible: area.containsMouse && tooltip !== ""
        text: tooltip
        delay: 500
    }
}

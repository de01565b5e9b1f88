import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Sorvane

// A round button on a track cover.
Item {
    id: button

    property string icon
    property color iconColor: "white"
    property string tooltip
    signal triggered()

    width: 28
    height: 28

    RectangularGlow {
        anchors.fill: disc
        anchors.topMargin: 1.5
        anchors.bottomMargin: -1.5
        glowRadius: 2
        cornerRadius: 16
        color: Qt.rgba(0, 0, 0, 0.40)
    }
    Rectangle {
        id: disc
        anchors.fill: parent
        radius: 14
        color: area.containsMouse ? Qt.rgba(0.1, 0.1, 0.1, 0.85) : Qt.rgba(0, 0, 0, 0.72)
        border.width: 0.8
        border.color: Qt.rgba(1, 1, 1, 0.15)
    }
    SvgIcon {
        anchors.centerIn: parent
        width: 14
        height: 14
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

import QtQuick
import Sorvane

// A switch row of the local-files and playback steps: the row and the switch both flip the value.
Rectangle {
    id: row

    property string title: ""
    property string description: ""
    property string icon: ""
    property bool value: false
    property string fontFamily: ""
    signal toggled(bool newValue)

    implicitHeight: Math.max(68, texts.implicitHeight + 28)
    radius: 14
    color: mouse.containsMouse ? "#15151A" : "#101014"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, value ? 0.4 : 0.1)
    Behavior on border.color { ColorAnimation { duration: 180 } }

    Rectangle {
        id: tile
        width: 40
        height: 40
        radius: 11
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        color: Qt.rgba(1, 1, 1, 0.06)
        OnboardingIcon {
            anchors.centerIn: parent
            name: row.icon
            size: 20
            color: row.value ? "white" : Qt.rgba(1, 1, 1, 0.6)
        }
    }

    Column {
        id: texts
        anchors.left: tile.right
        anchors.leftMargin: 14
        anchors.right: track.left
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            width: parent.width
            text: row.title
            color: "white"
            font.family: row.fontFamily
            font.pixelSize: 13
            font.bold: true
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: row.description
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: row.fontFamily
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.toggled(!row.value)
    }

    // The switch: black thumb on a white track when on, a dim thumb on a faint track when off.
    Rectangle {
        id: track
        objectName: "toggleSwitch"
        width: 44
        height: 24
        radius: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        color: row.value ? "white" : Qt.rgba(1, 1, 1, 0.12)
        Behavior on color { ColorAnimation { duration: 160 } }
        Rectangle {
            width: 18
            height: 18
            radius: 9
            y: 3
            x: row.value ? parent.width - width - 3 : 3
            color: row.value ? "black" : Qt.rgba(1, 1, 1, 0.7)
            Behavior on x { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
        }
    }
}

import QtQuick
import Sorvane

// An outlined pill with an icon, for the lyrics panel's empty state and its settings sheet.
Rectangle {
    id: pill
    property string icon
    property string text
    property color accent: "white"
    signal clicked()

    implicitWidth: row.implicitWidth + 28
    width: implicitWidth
    height: 36
    radius: 18
    color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.28)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        SvgIcon {
            visible: pill.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            source: pill.icon
            color: pill.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            font.family: ShellAppearance.fontFamily
            font.pixelSize: Math.round(13)
            font.weight: Font.DemiBold
            color: pill.accent
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }
}

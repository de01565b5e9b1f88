import QtQuick
import Sorvane

// A small labelled action button as wide as its content.
Item {
    id: pill
    objectName: "libraryPill"

    property string label
    property string icon
    // A service's badge instead of an icon (a TrackSource value; -1 for none).
    property int serviceIcon: -1
    signal tapped()

    implicitWidth: box.width
    implicitHeight: 34

    Rectangle {
        id: box
        width: row.implicitWidth + 24
        height: 34
        radius: 10
        color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.09 : 0.05)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            SourceServiceIcon {
                visible: pill.serviceIcon >= 0
                anchors.verticalCenter: parent.verticalCenter
                source: Math.max(pill.serviceIcon, 0)
                size: 16
            }
            SvgIcon {
                visible: pill.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: pill.icon !== "" ? "qrc:/sorvane/icons/" + pill.icon + ".svg" : ""
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.label
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium
                color: "white"
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: pill.tapped()
        }
    }
}

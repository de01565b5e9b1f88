import QtQuick
import Sorvane

// The centred icon and texts of an empty tab, with room for actions below.
Column {
    id: empty
    objectName: "libraryEmptyState"

    property string icon
    property string title
    property string line
    default property alias actions: actionRow.data

    spacing: 12
    width: Math.min(parent ? parent.width - 48 : 420, 460)

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 36
        color: Qt.rgba(1, 1, 1, 0.05)
        SvgIcon {
            anchors.centerIn: parent
            width: 32
            height: 32
            source: "qrc:/sorvane/icons/" + empty.icon + ".svg"
            color: Qt.rgba(1, 1, 1, 0.55)
        }
    }
    Text {
        objectName: "emptyTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: empty.title
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: "white"
    }
    Text {
        visible: empty.line !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: empty.line
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 13
        color: Qt.rgba(1, 1, 1, 0.5)
    }
    Row {
        id: actionRow
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
    }
}

import QtQuick
import Sorvane

// A small rounded tag: an optional glyph and a text in one colour on a faint fill of it.
Rectangle {
    id: tag
    property string text
    property string icon
    property string trailingIcon
    property color tint: "#a5b4fc"
    property real fontSize: 11
    implicitWidth: row.implicitWidth + 14
    implicitHeight: Math.max(20, row.implicitHeight + 6)
    radius: 6
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.3)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SvgIcon {
            visible: tag.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            source: tag.icon
            color: tag.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tag.text
            color: tag.tint
            font.family: ShellAppearance.fontFamily
            font.pixelSize: tag.fontSize
            font.weight: Font.DemiBold
        }
        SvgIcon {
            visible: tag.trailingIcon !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            source: tag.trailingIcon
            color: tag.tint
        }
    }
}

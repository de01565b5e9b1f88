import QtQuick
import Sorvane

// The red box with a warning sign in which the account dialogs show an error.
Rectangle {
    id: box

    property string text

    visible: text !== ""
    implicitHeight: visible ? label.implicitHeight + 22 : 0
    radius: 12
    color: Qt.rgba(0.93, 0.26, 0.26, 0.12)
    border.width: 1
    border.color: Qt.rgba(0.93, 0.26, 0.26, 0.45)

    SvgIcon {
        id: sign
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 11
        width: 18
        height: 18
        source: "qrc:/sorvane/icons/account/warning.svg"
        color: "#ff6b6b"
    }
    Text {
        id: label
        anchors.left: sign.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: box.text
        wrapMode: Text.Wrap
        color: "#ff8a8a"
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 13
    }
}

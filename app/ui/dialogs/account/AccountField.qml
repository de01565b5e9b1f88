import QtQuick
import Sorvane

// One text input of the account dialogs: a leading icon, the text with its hint, an optional "@"
// prefix and, for passwords, the eye button that shows or hides the characters.
Rectangle {
    id: field

    property alias text: input.text
    property alias input: input
    property string hint
    property string iconSource
    property bool password: false
    property bool hidden: true
    property int maximumLength: 32767
    property string prefix: ""
    property bool dark: true
    property color accent: ShellAppearance.accent
    readonly property color textColor: dark ? "#f2f2f5" : "#16161a"
    readonly property color hintColor: dark ? Qt.rgba(1, 1, 1, 0.38) : Qt.rgba(0, 0, 0, 0.40)
    signal accepted()
    signal toggleHidden()

    implicitHeight: 46
    radius: 12
    color: dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.04)
    border.width: input.activeFocus ? 1.5 : 1
    border.color: input.activeFocus ? accent : (dark ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.12))

    SvgIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        visible: field.iconSource !== ""
        source: field.iconSource
        color: input.activeFocus ? field.accent : field.hintColor
    }
    Text {
        id: prefixText
        anchors.left: icon.visible ? icon.right : parent.left
        anchors.leftMargin: icon.visible ? 10 : 14
        anchors.verticalCenter: parent.verticalCenter
        visible: field.prefix !== ""
        text: field.prefix
        color: field.hintColor
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 14
    }
    TextInput {
        id: input
        anchors.left: prefixText.visible ? prefixText.right : (icon.visible ? icon.right : parent.left)
        anchors.leftMargin: prefixText.visible ? 1 : (icon.visible ? 10 : 14)
        anchors.right: eye.visible ? eye.left : parent.right
        anchors.rightMargin: eye.visible ? 4 : 14
        anchors.verticalCenter: parent.verticalCenter
        color: field.textColor
        selectionColor: Qt.rgba(field.accent.r, field.accent.g, field.accent.b, 0.45)
        selectedTextColor: field.textColor
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 14
        clip: true
        maximumLength: field.maximumLength
        echoMode: field.password && field.hidden ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        selectByMouse: true
        onAccepted: field.accepted()

        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0
            text: field.hint
            color: field.hintColor
            font: input.font
            elide: Text.ElideRight
        }
    }
    Item {
        id: eye
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        visible: field.password
        SvgIcon {
            anchors.centerIn: parent
            width: 18
            height: 18
            source: field.hidden ? "qrc:/sorvane/icons/account/eye.svg" : "qrc:/sorvane/icons/account/eye_off.svg"
            color: eyeMouse.containsMouse ? field.textColor : field.hintColor
        }
        MouseArea {
            id: eyeMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: field.toggleHidden()
        }
    }
}

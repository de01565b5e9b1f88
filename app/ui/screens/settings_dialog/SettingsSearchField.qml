import QtQuick
import Sorvane

// The search field at the head of the rail: its text is the window's search query.
Rectangle {
    id: field
    property var controller
    property bool mobile: false
    readonly property alias input: input

    objectName: "settingsSearchField"
    width: parent ? parent.width : 200
    height: mobile ? 40 : 32
    radius: mobile ? 11 : 8
    color: Qt.rgba(1, 1, 1, 0.05)
    border.width: 1
    border.color: input.activeFocus ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(1, 1, 1, 0.08)

    SettingsIcon {
        id: magnifier
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: field.mobile ? 16 : 13
        color: Qt.rgba(1, 1, 1, 0.45)
    }
    TextInput {
        id: input
        objectName: "settingsSearchInput"
        anchors.left: magnifier.right
        anchors.leftMargin: 8
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        color: "white"
        selectByMouse: true
        font.family: ShellAppearance.fontFamily
        font.pixelSize: field.mobile ? 13 : 12
        text: field.controller ? field.controller.searchQuery : ""
        onTextEdited: if (field.controller) field.controller.searchQuery = text
        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text === ""
            text: "Поиск настроек"
            color: Qt.rgba(1, 1, 1, 0.35)
            font: input.font
            elide: Text.ElideRight
        }
    }
    ShellIconButton {
        id: clear
        objectName: "settingsSearchClear"
        visible: field.controller && field.controller.searchQuery !== ""
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        size: field.mobile ? 30 : 24
        iconSize: 12
        icon: "settings/close"
        iconColor: Qt.rgba(1, 1, 1, 0.6)
        tooltip: "Очистить"
        onClicked: {
            input.text = "";
            field.controller.searchQuery = "";
        }
    }
}

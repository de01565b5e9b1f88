import QtQuick
import QtQuick.Controls
import Sorvane

// The list of the user's conversations (texts in Russian in both languages).
Item {
    id: view
    objectName: "conversationsView"
    signal openChat(var record)
    property var list: []

    Flickable {
        anchors.fill: parent
        anchors.margins: 20
        contentHeight: column.height
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: column
            width: parent.width
            spacing: 8
            CommunityHeading { text: "СООБЩЕНИЯ" }
            CommunityText {
                objectName: "conversationsEmpty"
                visible: view.list.length === 0
                width: parent.width
                wrapMode: Text.WordWrap
                alpha: 0.54
                text: "Открой профиль друга и нажми кнопку сообщения, чтобы начать чат."
            }
            Repeater {
                model: view.list
                delegate: Rectangle {
                    required property var modelData
                    objectName: "conversationRow"
                    readonly property var other: modelData.user || ({})
                    readonly property string title: other.displayName ? String(other.displayName)
                                                   : other.username ? String(other.username) : "Друг"
                    property alias titleText: rowTitle.text
                    width: parent.width
                    height: 62
                    radius: 12
                    color: rowMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(1, 1, 1, 0.03)
                    CommunityAvatar {
                        id: face
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        size: 40
                        initial: other.displayName ? String(other.displayName).charAt(0).toUpperCase() : "?"
                    }
                    Column {
                        anchors.left: face.right
                        anchors.leftMargin: 12
                        anchors.right: chevron.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        CommunityText { id: rowTitle; width: parent.width; text: title; font.weight: Font.DemiBold }
                        CommunityText { width: parent.width; text: "Личная переписка"; size: 12; alpha: 0.5 }
                    }
                    SvgIcon {
                        id: chevron
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16; height: 16
                        source: "qrc:/sorvane/icons/community/chevron.svg"
                        color: Qt.rgba(1, 1, 1, 0.4)
                    }
                    MouseArea { id: rowMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: view.openChat(modelData) }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The friends section: quick search, pending requests, friends.
Item {
    id: view
    objectName: "friendsView"
    readonly property bool en: ShellLanguage.isEn
    readonly property alias controller: friends
    signal openChat(var record)
    signal showProfile(var record)
    signal toast(string text)

    FriendsController {
        id: friends
        onToast: (text) => view.toast(text)
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 20
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: parent.width
            spacing: 10

            CommunityHeading { text: ShellLanguage.pick("ДРУЗЬЯ", "FRIENDS") }
            TextField {
                id: quickSearch
                objectName: "friendsSearchField"
                width: parent.width
                placeholderText: ShellLanguage.pick("Найти по юзернейму или отображаемому имени", "Search by username or display name")
                leftPadding: 38
                color: "white"
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.4)
                font.family: ShellAppearance.fontFamily
                background: Rectangle { radius: 12; color: Qt.rgba(1, 1, 1, 0.06) }
                onTextChanged: friends.search(text)
                SvgIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16; height: 16
                    source: "qrc:/sorvane/icons/community/search.svg"
                    color: Qt.rgba(1, 1, 1, 0.5)
                }
            }
            ProgressBar {
                visible: friends.searching
                indeterminate: true
                width: parent.width
                height: 3
            }
            Repeater {
                model: friends.results
                delegate: UserRow {
                    required property var modelData
                    objectName: "friendsResultRow"
                    record: modelData
                    mode: "result"
                    onTapped: view.showProfile(modelData)
                    onAdd: friends.quickAdd(modelData)
                    onMessage: view.openChat(modelData)
                }
            }
            CommunityHeading {
                visible: friends.requests.length > 0
                topPadding: 10
                text: ShellLanguage.pick("ЗАПРОСЫ В ДРУЗЬЯ", "FRIEND REQUESTS")
            }
            Repeater {
                model: friends.requests
                delegate: UserRow {
                    required property var modelData
                    objectName: "friendRequestRow"
                    record: modelData
                    mode: "request"
                    onTapped: view.showProfile(modelData)
                    onAccept: friends.respond(modelData, true)
                    onDecline: friends.respond(modelData, false)
                }
            }
            CommunityHeading { topPadding: 10; text: ShellLanguage.pick("МОИ ДРУЗЬЯ", "MY FRIENDS") }
            CommunityText {
                visible: friends.friends.length === 0
                width: parent.width
                wrapMode: Text.WordWrap
                alpha: 0.54
                text: ShellLanguage.pick("Пока нет друзей. Найди человека по имени или юзернейму выше.",
                             "No friends yet. Find someone by name or username above.")
            }
            Repeater {
                model: friends.friends
                delegate: UserRow {
                    required property var modelData
                    objectName: "friendRow"
                    record: modelData
                    mode: "friend"
                    inRoom: friends.inRoom
                    onTapped: view.showProfile(modelData)
                    onMessage: view.openChat(modelData)
                    onInvite: friends.invite(modelData)
                }
            }
        }
    }
}

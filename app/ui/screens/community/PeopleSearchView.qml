import QtQuick
import QtQuick.Controls
import Sorvane

// The people search section: a search box and the result cards with profile and friend-request buttons.
Item {
    id: view
    objectName: "peopleSearchView"
    readonly property bool en: ShellLanguage.isEn
    readonly property alias controller: search
    readonly property alias field: queryField
    signal showProfile(var record)
    signal toast(string text)

    PeopleSearchController {
        id: search
        onToast: (text) => view.toast(text)
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 14
        Row {
            spacing: 10
            SvgIcon { width: 20; height: 20; source: "qrc:/sorvane/icons/community/search.svg"; color: "#2dd4bf"; anchors.verticalCenter: parent.verticalCenter }
            CommunityText { text: ShellLanguage.pick("Поиск людей в Sorvane", "Find People in Sorvane"); size: 18; font.weight: Font.Bold }
        }
        TextField {
            id: queryField
            objectName: "peopleSearchField"
            width: parent.width
            focus: true
            Component.onCompleted: forceActiveFocus()
            placeholderText: ShellLanguage.pick("Введите имя пользователя или @username...", "Enter username or name...")
            leftPadding: 40
            rightPadding: 40
            color: "white"
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.4)
            font.family: ShellAppearance.fontFamily
            background: Rectangle { radius: 14; color: Qt.rgba(0, 0, 0, 0.35); border.color: Qt.rgba(1, 1, 1, 0.1) }
            onTextChanged: search.queryChanged(text)
            SvgIcon {
                anchors.left: parent.left
                anchors.leftMargin: 13
                anchors.verticalCenter: parent.verticalCenter
                width: 17; height: 17
                source: "qrc:/sorvane/icons/community/search.svg"
                color: Qt.rgba(1, 1, 1, 0.5)
            }
            ShellIconButton {
                objectName: "peopleSearchClear"
                visible: queryField.text.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                size: 28
                icon: "community/clear"
                onClicked: { queryField.text = ""; search.queryChanged(""); }
            }
        }
    }

    Item {
        id: body
        anchors.top: top.bottom
        anchors.topMargin: 14
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "peopleSearchSpinner"
            anchors.centerIn: parent
            running: search.loading
            visible: search.loading
        }
        CommunityText {
            objectName: "peopleSearchNone"
            anchors.centerIn: parent
            visible: !search.loading && queryField.text.trim().length > 0 && search.results.length === 0
            text: ShellLanguage.pick("Пользователи не найдены", "No users found")
            alpha: 0.6
        }
        Column {
            anchors.centerIn: parent
            visible: !search.loading && queryField.text.trim().length === 0
            spacing: 12
            width: Math.min(parent.width - 40, 360)
            SvgIcon { anchors.horizontalCenter: parent.horizontalCenter; width: 48; height: 48; source: "qrc:/sorvane/icons/community/people.svg"; color: Qt.rgba(1, 1, 1, 0.25) }
            CommunityText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                alpha: 0.55
                text: ShellLanguage.pick("Найдите пользователей по имени или юзернейму и откройте их профиль",
                             "Find your friends by username and open their profile")
            }
        }
        ListView {
            objectName: "peopleSearchResults"
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            visible: !search.loading && queryField.text.trim().length > 0 && search.results.length > 0
            model: search.results
            spacing: 10
            clip: true
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: card
                required property var modelData
                objectName: "peopleSearchCard"
                readonly property string username: {
                    const u = modelData.username !== undefined && modelData.username !== null ? String(modelData.username) : "";
                    return u.charAt(0) === "@" ? u.substring(1) : u;
                }
                readonly property string shownName: modelData.displayName ? String(modelData.displayName) : (username.length > 0 ? username : ShellLanguage.pick("Пользователь", "User"))
                readonly property string state_: { search.results; return search.cardState(modelData); }
                width: ListView.view.width
                height: 76
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.045)
                border.color: Qt.rgba(1, 1, 1, 0.08)

                CommunityAvatar {
                    id: cardFace
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    size: 46
                    disc: "#2dd4bf"
                    letterColor: "black"
                    source: typeof card.modelData.avatarUrl === "string" ? card.modelData.avatarUrl : ""
                    initial: card.modelData.username ? String(card.modelData.username).charAt(0).toUpperCase() : "U"
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: view.showProfile(card.modelData) }
                }
                Column {
                    anchors.left: cardFace.right
                    anchors.leftMargin: 12
                    anchors.right: cardActions.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    CommunityText { width: parent.width; text: card.shownName; size: 15; font.weight: Font.DemiBold }
                    CommunityText { width: parent.width; visible: card.username.length > 0; text: "@" + card.username; size: 12; alpha: 0.5 }
                    CommunityText {
                        width: parent.width
                        visible: typeof card.modelData.bio === "string" && card.modelData.bio.length > 0
                        text: visible ? card.modelData.bio : ""
                        size: 12
                        alpha: 0.7
                        maximumLineCount: 1
                    }
                }
                MouseArea {
                    x: cardFace.x + cardFace.width
                    width: cardActions.x - x
                    height: parent.height
                    cursorShape: Qt.PointingHandCursor
                    onClicked: view.showProfile(card.modelData)
                }
                Row {
                    id: cardActions
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    CommunityButton {
                        objectName: "peopleSearchProfile"
                        kind: "outlined"
                        leadingIcon: "community/person"
                        text: ShellLanguage.pick("Профиль", "Profile")
                        onClicked: view.showProfile(card.modelData)
                    }
                    Rectangle {
                        visible: card.state_ === "friend"
                        height: 30; width: friendChip.implicitWidth + 20; radius: 15
                        color: Qt.rgba(1, 1, 1, 0.08)
                        anchors.verticalCenter: parent.verticalCenter
                        CommunityText { id: friendChip; anchors.centerIn: parent; text: ShellLanguage.pick("В друзьях", "Friend"); size: 12 }
                    }
                    Rectangle {
                        objectName: "peopleSearchSent"
                        visible: card.state_ === "sent"
                        height: 30; width: sentChip.implicitWidth + 34; radius: 15
                        color: Qt.rgba(0.13, 0.77, 0.37, 0.18)
                        anchors.verticalCenter: parent.verticalCenter
                        SvgIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; width: 14; height: 14; source: "qrc:/sorvane/icons/community/check.svg"; color: "#4ade80" }
                        CommunityText { id: sentChip; x: 28; anchors.verticalCenter: parent.verticalCenter; text: ShellLanguage.pick("Отправлен", "Sent"); size: 12; color: "#4ade80" }
                    }
                    CommunityButton {
                        objectName: "peopleSearchAdd"
                        visible: card.state_ === "add" || card.state_ === "adding"
                        enabled: card.state_ === "add"
                        busy: card.state_ === "adding"
                        leadingIcon: "community/person_add"
                        text: ShellLanguage.pick("Добавить", "Add")
                        onClicked: search.add(card.modelData)
                    }
                }
            }
        }
    }
}

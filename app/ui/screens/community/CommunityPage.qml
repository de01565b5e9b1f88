import QtQuick
import QtQuick.Controls
import Sorvane

// The community window: a page over the whole main window with its own header and window buttons,
// the sections (own profile, friends, chats, people search) in a side rail (760 and wider) or a
// bottom bar, and one content area for the section, another user's profile or an open chat.
Popup {
    id: page
    objectName: "communityPage"

    readonly property string accent: "#2dd4bf"
    readonly property bool en: ShellLanguage.isEn
    readonly property bool narrow: width < 760
    readonly property alias controller: ctl
    readonly property var content: contentLoader.item

    function show() {
        ctl.select(0);
        open();
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 1120
    height: parent ? parent.height : 760
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: ctl.start()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 240; easing.type: Easing.OutCubic }
            NumberAnimation { property: "x"; from: page.width * 0.025; to: 0; duration: 240; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.InCubic }
            NumberAnimation { property: "x"; from: 0; to: page.width * 0.025; duration: 200; easing.type: Easing.InCubic }
        }
    }

    background: Rectangle { color: Qt.rgba(0.035, 0.043, 0.063, 0.94) }

    CommunityController {
        id: ctl
        onToast: (text) => snack.show(text, 4000)
    }

    contentItem: Item {
        // ---- header
        Item {
            id: header
            objectName: "communityHeader"
            anchors.left: parent.left
            anchors.right: parent.right
            height: 56

            Row {
                id: headerLeft
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                ShellIconButton {
                    objectName: "communityBack"
                    icon: "community/back"
                    tooltip: ShellLanguage.pick("Назад в Sorvane", "Back to Sorvane")
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: page.close()
                }
                SvgIcon {
                    source: "qrc:/sorvane/icons/community/people_fill.svg"
                    color: page.accent
                    width: 22
                    height: 22
                    anchors.verticalCenter: parent.verticalCenter
                }
                CommunityText {
                    objectName: "communityTitle"
                    text: ShellLanguage.pick("Сообщество Sorvane", "Sorvane Community")
                    size: 16
                    font.weight: Font.Bold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            // The free width moves the window; a double click maximises or restores it.
            Item {
                anchors.left: headerLeft.right
                anchors.right: headerRight.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                DragHandler {
                    target: null
                    onActiveChanged: if (active) WindowControls.startDragging()
                }
                TapHandler { onDoubleTapped: WindowControls.toggleMaximize() }
            }
            Row {
                id: headerRight
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                ShellIconButton {
                    objectName: "communitySearchButton"
                    icon: "community/search"
                    iconColor: page.accent
                    tooltip: ShellLanguage.pick("Поиск людей", "Search users")
                    onClicked: ctl.select(3)
                }
                ShellIconButton {
                    objectName: "communityRefresh"
                    icon: "community/refresh"
                    tooltip: ShellLanguage.pick("Обновить", "Refresh")
                    onClicked: ctl.refresh()
                }
                ShellIconButton {
                    objectName: "communityBackToPlayer"
                    icon: "community/close"
                    tooltip: ShellLanguage.pick("Вернуться в плеер", "Back to player")
                    onClicked: page.close()
                }
                Rectangle { width: 1; height: 22; color: Qt.rgba(1, 1, 1, 0.14); anchors.verticalCenter: parent.verticalCenter }
                ShellIconButton {
                    icon: "community/minimize"
                    tooltip: ShellLanguage.pick("Свернуть", "Minimize")
                    onClicked: WindowControls.minimize()
                }
                ShellIconButton {
                    icon: "community/maximize"
                    tooltip: ShellLanguage.pick("Развернуть / Восстановить", "Maximize / Restore")
                    onClicked: { if (WindowControls.isMaximized()) WindowControls.restore(); else WindowControls.maximize(); }
                }
                ShellIconButton {
                    objectName: "communityCloseApp"
                    icon: "community/close"
                    iconColor: "#ff5f5f"
                    tooltip: ShellLanguage.pick("Закрыть Sorvane", "Close Sorvane")
                    // The application's own orderly shut-down (routing, player, presence) runs.
                    onClicked: { WindowControls.hide(); WindowControls.close(); }
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }
        }

        // ---- rail (wide)
        Item {
            id: rail
            objectName: "communityRail"
            visible: !page.narrow
            width: page.narrow ? 0 : 220
            anchors.top: header.bottom
            anchors.bottom: errorBanner.top
            anchors.left: parent.left
            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 4
                Repeater {
                    // A fixed model: the entries stay while the social state changes (a new model
                    // would rebuild them on every refresh, under the pointer).
                    model: [
                        { icon: "person", ru: "Профиль", en: "Profile" },
                        { icon: "people", ru: "Друзья", en: "Friends" },
                        { icon: "chat", ru: "Сообщения", en: "Messages" },
                        { icon: "search", ru: "Поиск людей", en: "Search people" }
                    ]
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        readonly property bool selected: { ctl.section; ctl.hasViewedUser; return ctl.isSelected(index); }
                        objectName: "communityRailEntry" + index
                        property alias label: entryLabel.text
                        width: parent.width
                        height: 42
                        radius: 10
                        color: selected ? Qt.rgba(1, 1, 1, 0.09) : entryMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
                        SvgIcon {
                            id: entryIcon
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 19
                            height: 19
                            source: "qrc:/sorvane/icons/community/" + modelData.icon + ".svg"
                            color: selected ? page.accent : Qt.rgba(1, 1, 1, 0.7)
                        }
                        CommunityText {
                            id: entryLabel
                            anchors.left: entryIcon.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: ShellLanguage.pick(modelData.ru, modelData.en) + (index === 1 && ctl.requestCount > 0 ? " · " + ctl.requestCount : "")
                            alpha: selected ? 1 : 0.75
                            font.weight: selected ? Font.DemiBold : Font.Normal
                        }
                        MouseArea {
                            id: entryMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: ctl.select(index)
                        }
                        ShellToolTip { visible: entryMouse.containsMouse; text: entryLabel.text; delay: 500 }
                    }
                }
            }
            CommunityText {
                objectName: "communityRailNote"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                wrapMode: Text.WordWrap
                size: 11
                alpha: 0.45
                text: ShellLanguage.pick("Сообщения хранятся на сервере Sorvane и не защищены сквозным шифрованием",
                             "Messages are kept on the Sorvane server and are not end-to-end encrypted")
            }
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Qt.rgba(1, 1, 1, 0.06) }
        }

        // ---- content
        Loader {
            id: contentLoader
            objectName: "communityContent"
            anchors.top: header.bottom
            anchors.left: rail.right
            anchors.right: parent.right
            anchors.bottom: errorBanner.top
            readonly property string key: ctl.hasOpenConversation && ctl.section === 2 ? "chat:" + ctl.openConversationId
                                        : ctl.hasViewedUser ? "profile:" + JSON.stringify(ctl.viewedUser)
                                        : "section:" + ctl.section
            // Another section, profile or chat is a fresh view.
            onKeyChanged: { sourceComponent = undefined; sourceComponent = page.componentFor(); }
            Component.onCompleted: sourceComponent = page.componentFor()
        }

        // ---- bottom bar (narrow)
        Rectangle {
            id: bottomBar
            objectName: "communityBottomBar"
            visible: page.narrow && !ctl.hasOpenConversation
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: visible ? 64 : 0
            color: Qt.rgba(0.05, 0.06, 0.08, 0.98)
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }
            Row {
                anchors.fill: parent
                Repeater {
                    model: [
                        { icon: "person", label: ShellLanguage.pick("Профиль", "Profile") },
                        { icon: "people", label: ShellLanguage.pick("Друзья", "Friends") },
                        { icon: "chat", label: ShellLanguage.pick("Чаты", "Chats") },
                        { icon: "search", label: ShellLanguage.pick("Поиск", "Search") }
                    ]
                    delegate: Item {
                        required property var modelData
                        required property int index
                        readonly property bool selected: { ctl.section; ctl.hasViewedUser; return ctl.isSelected(index); }
                        objectName: "communityBarEntry" + index
                        width: bottomBar.width / 4
                        height: bottomBar.height
                        SvgIcon {
                            id: barIcon
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 10
                            width: 22
                            height: 22
                            source: "qrc:/sorvane/icons/community/" + modelData.icon + (selected ? "_fill" : "") + ".svg"
                            color: selected ? page.accent : Qt.rgba(1, 1, 1, 0.65)
                        }
                        Rectangle {
                            objectName: "communityBarBadge"
                            visible: index === 1 && ctl.requestCount > 0
                            property alias text: badgeText.text
                            x: barIcon.x + barIcon.width - 6
                            y: 6
                            width: Math.max(16, badgeText.implicitWidth + 8)
                            height: 16
                            radius: 8
                            color: "#e5484d"
                            CommunityText { id: badgeText; anchors.centerIn: parent; size: 10; text: ctl.requestCount; font.weight: Font.Bold }
                        }
                        CommunityText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.top: barIcon.bottom
                            anchors.topMargin: 4
                            text: modelData.label
                            size: 11
                            color: selected ? page.accent : Qt.rgba(1, 1, 1, 0.65)
                        }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.select(index) }
                    }
                }
            }
        }

        // ---- error banner
        Rectangle {
            id: errorBanner
            objectName: "communityErrorBanner"
            visible: ctl.error.length > 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: bottomBar.visible ? bottomBar.top : parent.bottom
            height: visible ? bannerText.implicitHeight + 16 : 0
            color: "#b42318"
            CommunityText {
                id: bannerText
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 14
                wrapMode: Text.WordWrap
                text: ctl.error
                size: 13
            }
        }

        ShellSnackBar { id: snack; z: 5 }
    }

    function componentFor() {
        if (ctl.hasOpenConversation && ctl.section === 2) return chatComponent;
        if (ctl.hasViewedUser) return fullProfileComponent;
        switch (ctl.section) {
        case 1: return friendsComponent;
        case 2: return conversationsComponent;
        case 3: return searchComponent;
        default: return myProfileComponent;
        }
    }

    Component {
        id: chatComponent
        ChatView {
            conversation: ctl.openConversation
            onBack: ctl.closeChat()
            onToast: (text) => snack.show(text, 4000)
        }
    }
    Component {
        id: fullProfileComponent
        FullUserProfileView {
            user: ctl.viewedUser
            onBack: ctl.closeProfile()
            onMessage: (record) => ctl.messageFromProfile(record)
            onToast: (text) => snack.show(text, 4000)
        }
    }
    Component {
        id: friendsComponent
        FriendsView {
            onOpenChat: (record) => ctl.openChat(record)
            onShowProfile: (record) => ctl.showUserProfile(record)
            onToast: (text) => snack.show(text, 4000)
        }
    }
    Component {
        id: conversationsComponent
        ConversationsView { list: ctl.conversations; onOpenChat: (record) => ctl.openChat(record) }
    }
    Component {
        id: searchComponent
        PeopleSearchView {
            onShowProfile: (record) => ctl.showUserProfile(record)
            onToast: (text) => snack.show(text, 4000)
        }
    }
    Component {
        id: myProfileComponent
        MyProfileView { onToast: (text, ms) => snack.show(text, ms) }
    }
}

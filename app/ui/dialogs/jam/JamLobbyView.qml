import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The rooms dialog outside a room: the header, the three tabs (public rooms, create, by code) and the
// error banner.
Item {
    id: lobby
    required property JamRoomDialogController ctl
    signal closeClicked()
    signal passwordWanted(var room)
    readonly property string icons: "qrc:/sorvane/icons/"
    readonly property color accent: "#6366f1"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        // Header.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 42
                height: 42
                radius: 12
                color: Qt.rgba(0.39, 0.4, 0.95, 0.2)
                SvgIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    source: lobby.icons + "community/jam.svg"
                    color: "#a5b4fc"
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                JamLabel {
                    Layout.fillWidth: true
                    text: "Sorvane Jam"
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                JamLabel {
                    Layout.fillWidth: true
                    text: ShellLanguage.pick("Синхронное прослушивание музыки с друзьями", "Synchronous music listening with friends")
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 12
                }
            }
            ShellIconButton {
                objectName: "jamLobbyClose"
                icon: "community/close"
                size: 32
                onClicked: lobby.closeClicked()
            }
        }

        // Tabs.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 40
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.04)
            Row {
                id: tabs
                anchors.fill: parent
                anchors.margins: 4
                Repeater {
                    model: [ShellLanguage.pick("Комнаты", "Rooms"), ShellLanguage.pick("Создать", "Create"),
                            ShellLanguage.pick("По коду", "By Code")]
                    delegate: Rectangle {
                        required property int index
                        required property string modelData
                        objectName: "jamTab" + index
                        width: tabs.width / 3
                        height: tabs.height
                        radius: 9
                        color: lobby.ctl.selectedTab === index ? lobby.accent : "transparent"
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            JamLabel {
                                text: modelData
                                font.weight: Font.DemiBold
                                color: lobby.ctl.selectedTab === index ? "white" : Qt.rgba(1, 1, 1, 0.6)
                            }
                            Rectangle {
                                objectName: "jamRoomsBadge"
                                visible: index === 0 && lobby.ctl.publicRoomCount > 0
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.max(18, badgeText.implicitWidth + 8)
                                height: 18
                                radius: 9
                                color: lobby.ctl.selectedTab === 0 ? Qt.rgba(1, 1, 1, 0.25) : lobby.accent
                                JamLabel {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: lobby.ctl.publicRoomCount
                                    font.pixelSize: 10
                                    font.weight: Font.Bold
                                    color: "white"
                                }
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: lobby.ctl.selectedTab = index
                        }
                    }
                }
            }
        }

        // Body.
        Flickable {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: bodyLoader.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: body.contentHeight > body.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            Loader {
                id: bodyLoader
                width: body.width
                sourceComponent: lobby.ctl.selectedTab === 0 ? roomsTab : lobby.ctl.selectedTab === 1 ? createTab : codeTab
            }
        }

        // Error banner.
        Rectangle {
            objectName: "jamErrorBanner"
            visible: lobby.ctl.bannerError !== ""
            Layout.fillWidth: true
            implicitHeight: errorRow.implicitHeight + 20
            radius: 10
            color: Qt.rgba(0.94, 0.27, 0.27, 0.14)
            border.width: 1
            border.color: Qt.rgba(0.94, 0.27, 0.27, 0.4)
            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                SvgIcon {
                    width: 16
                    height: 16
                    source: lobby.icons + "warning.svg"
                    color: "#f87171"
                }
                JamLabel {
                    objectName: "jamErrorText"
                    Layout.fillWidth: true
                    text: lobby.ctl.bannerError
                    color: "#fca5a5"
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    component SectionLabel: JamLabel {
        color: Qt.rgba(1, 1, 1, 0.45)
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: 1
    }

    component Spinner: AccountSpinner {
        size: 18
        color: "#a5b4fc"
    }

    Component {
        id: roomsTab
        Column {
            spacing: 12
            RowLayout {
                width: parent.width
                spacing: 8
                JamField {
                    id: search
                    objectName: "jamSearchField"
                    Layout.fillWidth: true
                    text: lobby.ctl.search
                    placeholderText: ShellLanguage.pick("Поиск по названию или треку...", "Search by name or track...")
                    onTextEdited: lobby.ctl.search = text
                    trailing: ShellIconButton {
                        visible: search.text !== ""
                        icon: "community/clear"
                        size: 26
                        iconSize: 14
                        onClicked: lobby.ctl.search = ""
                    }
                }
                Item {
                    implicitWidth: 40
                    implicitHeight: 40
                    ShellIconButton {
                        objectName: "jamRefreshRooms"
                        anchors.fill: parent
                        visible: !lobby.ctl.loadingPublicRooms
                        icon: "community/refresh"
                        tooltip: ShellLanguage.pick("Обновить список комнат", "Refresh room list")
                        onClicked: lobby.ctl.refreshRooms()
                    }
                    Spinner {
                        anchors.centerIn: parent
                        visible: lobby.ctl.loadingPublicRooms
                    }
                }
            }
            Item {
                visible: lobby.ctl.loadingPublicRooms && lobby.ctl.publicRooms.length === 0
                width: parent.width
                height: visible ? 120 : 0
                Spinner { anchors.centerIn: parent; size: 28 }
            }
            Repeater {
                model: lobby.ctl.publicRooms
                delegate: JamPublicRoomCard {
                    width: parent.width
                    busy: lobby.ctl.busy
                    onJoinClicked: {
                        if (room.hasPassword) lobby.passwordWanted(room);
                        else lobby.ctl.joinPublic(room.code);
                    }
                }
            }
            Column {
                objectName: "jamRoomsEmpty"
                visible: !lobby.ctl.loadingPublicRooms && lobby.ctl.publicRooms.length === 0
                width: parent.width
                topPadding: 24
                spacing: 10
                SvgIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    source: lobby.icons + "community/jam.svg"
                    color: Qt.rgba(1, 1, 1, 0.25)
                }
                JamLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: ShellLanguage.pick("Активных комнат пока нет", "No active rooms yet")
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                JamLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: Qt.rgba(1, 1, 1, 0.5)
                    text: lobby.ctl.search !== ""
                          ? ShellLanguage.pick("Попробуйте изменить поисковый запрос или сбросить фильтр", "Try changing your search query or reset filter")
                          : ShellLanguage.pick("Создайте свою комнату первым, и к вам смогут присоединиться другие слушатели", "Create your room first and others can join you")
                }
                ShellTextButton {
                    objectName: "jamEmptyCreate"
                    anchors.horizontalCenter: parent.horizontalCenter
                    fill: lobby.accent
                    text: ShellLanguage.pick("Создать комнату", "Create room")
                    // Only the tab: the error stays.
                    onClicked: lobby.ctl.selectTabKeepingError(1)
                }
            }
        }
    }

    Component {
        id: createTab
        Column {
            spacing: 10
            SectionLabel { text: ShellLanguage.pick("НАЗВАНИЕ КОМНАТЫ", "ROOM NAME") }
            JamField {
                objectName: "jamRoomNameField"
                width: parent.width
                text: lobby.ctl.roomName
                placeholderText: ShellLanguage.pick("Например: Вечеринка или Клуб меломанов", "e.g. Party or Music Club")
                onTextEdited: lobby.ctl.roomName = text
            }
            Item { width: 1; height: 4 }
            SectionLabel { text: ShellLanguage.pick("ВИДИМОСТЬ В КАТАЛОГЕ", "CATALOG VISIBILITY") }
            Row {
                width: parent.width
                spacing: 10
                Repeater {
                    model: [
                        { pub: true, title: ShellLanguage.pick("Публичная", "Public"), line: ShellLanguage.pick("Видна всем в списке", "Visible to everyone"), icon: "cloud_playlists/globe.svg" },
                        { pub: false, title: ShellLanguage.pick("Приватная", "Private"), line: ShellLanguage.pick("Только по коду", "Code only"), icon: "cloud_playlists/lock.svg" }
                    ]
                    delegate: Rectangle {
                        required property var modelData
                        readonly property bool chosen: lobby.ctl.isPublic === modelData.pub
                        objectName: modelData.pub ? "jamVisibilityPublic" : "jamVisibilityPrivate"
                        width: (parent.width - 10) / 2
                        height: 64
                        radius: 12
                        color: chosen ? Qt.rgba(0.39, 0.4, 0.95, 0.18) : Qt.rgba(1, 1, 1, 0.04)
                        border.width: 1
                        border.color: chosen ? lobby.accent : Qt.rgba(1, 1, 1, 0.08)
                        Row {
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            SvgIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                source: lobby.icons + modelData.icon
                                color: chosen ? "#a5b4fc" : Qt.rgba(1, 1, 1, 0.5)
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                JamLabel { text: modelData.title; font.weight: Font.DemiBold }
                                JamLabel { text: modelData.line; font.pixelSize: 11; color: Qt.rgba(1, 1, 1, 0.5) }
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: lobby.ctl.isPublic = modelData.pub
                        }
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: passwordColumn.implicitHeight + 24
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.04)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)
                Column {
                    id: passwordColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    RowLayout {
                        width: parent.width
                        SvgIcon {
                            width: 16
                            height: 16
                            source: lobby.icons + "cloud_playlists/lock.svg"
                            color: "#fbbf24"
                        }
                        JamLabel {
                            Layout.fillWidth: true
                            text: ShellLanguage.pick("Защитить комнату паролем", "Password protect room")
                        }
                        PlaylistToggle {
                            objectName: "jamPasswordSwitch"
                            checked: lobby.ctl.passwordProtected
                            onToggled: lobby.ctl.passwordProtected = !lobby.ctl.passwordProtected
                        }
                    }
                    JamField {
                        id: roomPassword
                        objectName: "jamRoomPasswordField"
                        property bool obscure: true
                        visible: lobby.ctl.passwordProtected
                        width: parent.width
                        secret: obscure
                        text: lobby.ctl.roomPassword
                        placeholderText: ShellLanguage.pick("Придумайте пароль", "Set a password")
                        onTextEdited: lobby.ctl.roomPassword = text
                        trailing: ShellIconButton {
                            icon: "cloud_playlists/lock"
                            size: 28
                            iconSize: 14
                            iconColor: roomPassword.obscure ? Qt.rgba(1, 1, 1, 0.45) : "#fbbf24"
                            onClicked: roomPassword.obscure = !roomPassword.obscure
                        }
                    }
                }
            }
            Item { width: 1; height: 4 }
            SectionLabel { text: ShellLanguage.pick("ЛИМИТ УЧАСТНИКОВ", "MEMBER LIMIT") }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: [0, 2, 5, 10, 20, 50]
                    delegate: Rectangle {
                        required property int modelData
                        readonly property bool chosen: lobby.ctl.memberLimit === modelData
                        objectName: "jamLimit" + modelData
                        width: chipText.implicitWidth + 24
                        height: 32
                        radius: 16
                        color: chosen ? lobby.accent : Qt.rgba(1, 1, 1, 0.05)
                        border.width: 1
                        border.color: chosen ? lobby.accent : Qt.rgba(1, 1, 1, 0.1)
                        JamLabel {
                            id: chipText
                            anchors.centerIn: parent
                            text: modelData === 0 ? ShellLanguage.pick("Без лимита", "Unlimited")
                                                  : modelData + ShellLanguage.pick(" чел.", " users")
                            color: chosen ? "white" : Qt.rgba(1, 1, 1, 0.7)
                            font.weight: Font.DemiBold
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: lobby.ctl.memberLimit = modelData
                        }
                    }
                }
            }
            Item { width: 1; height: 6 }
            ShellTextButton {
                objectName: "jamCreateButton"
                width: parent.width
                minHeight: 44
                fill: lobby.accent
                leadingIcon: "plus"
                text: ShellLanguage.pick("Создать Jam-комнату", "Create Jam Room")
                enabled: !lobby.ctl.busy
                busy: lobby.ctl.busy
                busyIndicator: Spinner {}
                onClicked: lobby.ctl.create()
            }
        }
    }

    Component {
        id: codeTab
        Column {
            spacing: 12
            JamLabel {
                width: parent.width
                wrapMode: Text.WordWrap
                color: Qt.rgba(1, 1, 1, 0.6)
                text: ShellLanguage.pick("Введите 6-значный код комнаты, полученный от создателя:", "Enter the 6-character room code from host:")
            }
            JamField {
                objectName: "jamCodeField"
                width: parent.width
                text: lobby.ctl.code
                placeholderText: ShellLanguage.pick("КОД (6 ЦИФР)", "CODE (6 CHARS)")
                font.pixelSize: 18
                font.weight: Font.Bold
                font.letterSpacing: 4
                inputMethodHints: Qt.ImhPreferUppercase
                horizontalAlignment: TextInput.AlignHCenter
                onTextEdited: lobby.ctl.code = text
                trailing: ShellIconButton {
                    objectName: "jamPasteButton"
                    icon: "cloud_playlists/paste"
                    size: 30
                    iconSize: 15
                    tooltip: ShellLanguage.pick("Вставить из буфера", "Paste from clipboard")
                    onClicked: lobby.ctl.pasteCode()
                }
            }
            JamField {
                id: joinPassword
                objectName: "jamJoinPasswordField"
                property bool obscure: true
                width: parent.width
                secret: obscure
                text: lobby.ctl.joinPassword
                placeholderText: ShellLanguage.pick("Пароль (если требуется)", "Password (if required)")
                onTextEdited: lobby.ctl.joinPassword = text
                trailing: ShellIconButton {
                    icon: "cloud_playlists/lock"
                    size: 28
                    iconSize: 14
                    iconColor: joinPassword.obscure ? Qt.rgba(1, 1, 1, 0.45) : "#fbbf24"
                    onClicked: joinPassword.obscure = !joinPassword.obscure
                }
            }
            ShellTextButton {
                objectName: "jamJoinButton"
                width: parent.width
                minHeight: 44
                fill: lobby.accent
                text: "Присоединиться к комнате"
                enabled: !lobby.ctl.busy
                busy: lobby.ctl.busy
                busyIndicator: Spinner {}
                onClicked: lobby.ctl.joinByCode()
            }
        }
    }
}

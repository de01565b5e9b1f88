import QtQuick
import QtQuick.Controls
import Sorvane

// One open chat: its messages (polled every 3 s), the input row, and room invitations. Its texts are
// Russian in both languages.
Item {
    id: view
    objectName: "chatView"
    property var conversation: ({})
    readonly property alias controller: chat
    readonly property alias input: field
    signal back()
    signal toast(string text)

    ConversationController {
        id: chat
        conversation: view.conversation
        onScrollToEnd: Qt.callLater(function () {
            if (list.visible) scrollAnimation.restart();
        })
        onRestoreText: (text) => field.text = text
        onPasswordRequested: (code) => passwordPrompt.ask(code)
        onToast: (text) => view.toast(text)
    }

    // ---- header
    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        ShellIconButton {
            id: backButton
            objectName: "chatBack"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            icon: "community/back"
            onClicked: view.back()
        }
        CommunityAvatar {
            id: face
            anchors.left: backButton.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            size: 32
            initial: chat.initial
        }
        CommunityText {
            objectName: "chatTitle"
            anchors.left: face.right
            anchors.leftMargin: 10
            anchors.right: chip.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: chat.title
            size: 15
            font.weight: Font.DemiBold
        }
        Rectangle {
            id: chip
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            height: 24
            width: chipText.implicitWidth + 36
            radius: 12
            color: Qt.rgba(0.23, 0.51, 0.96, 0.18)
            SvgIcon { x: 9; anchors.verticalCenter: parent.verticalCenter; width: 14; height: 14; source: "qrc:/sorvane/icons/community/cloud.svg"; color: "#60a5fa" }
            CommunityText { id: chipText; x: 27; anchors.verticalCenter: parent.verticalCenter; text: "Cloud Chat"; size: 11; color: "#93c5fd" }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }
    }

    Rectangle {
        id: errorLine
        objectName: "chatError"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        visible: chat.error.length > 0
        height: visible ? errorText.implicitHeight + 12 : 0
        color: "#b42318"
        CommunityText { id: errorText; x: 14; y: 6; width: parent.width - 28; text: chat.error; size: 12; wrapMode: Text.WordWrap }
    }

    // ---- body
    Item {
        id: body
        anchors.top: errorLine.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: inviteRow.top

        BusyIndicator { objectName: "chatSpinner"; anchors.centerIn: parent; running: chat.loading; visible: chat.loading }
        CommunityText {
            objectName: "chatEmpty"
            anchors.centerIn: parent
            visible: !chat.loading && chat.messages.length === 0
            width: Math.min(parent.width - 40, 420)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            alpha: 0.55
            text: "Напиши первое сообщение."
        }
        ListView {
            id: list
            objectName: "chatMessages"
            anchors.fill: parent
            anchors.margins: 14
            visible: !chat.loading && chat.messages.length > 0
            model: chat.messages
            spacing: 8
            clip: true
            ScrollBar.vertical: ScrollBar {}
            NumberAnimation {
                id: scrollAnimation
                target: list
                property: "contentY"
                to: Math.max(0, list.contentHeight - list.height + list.originY)
                duration: 180
                easing.type: Easing.OutCubic
            }
            delegate: Item {
                id: bubbleRow
                required property var modelData
                width: ListView.view.width
                height: modelData.invite ? inviteCard.height : bubble.height
                Rectangle {
                    id: bubble
                    objectName: "chatBubble"
                    visible: !bubbleRow.modelData.invite
                    property alias text: bubbleText.text
                    readonly property bool own: bubbleRow.modelData.own
                    anchors.right: own ? parent.right : undefined
                    anchors.left: own ? undefined : parent.left
                    width: Math.min(560, bubbleText.implicitWidth + 28, bubbleRow.width * 0.85)
                    height: bubbleText.implicitHeight + 18
                    radius: 14
                    color: own ? "#0f766e" : "#2a2d34"
                    CommunityText {
                        id: bubbleText
                        x: 14
                        y: 9
                        width: parent.width - 28
                        wrapMode: Text.Wrap
                        elide: Text.ElideNone
                        text: bubbleRow.modelData.text
                    }
                }
                Rectangle {
                    id: inviteCard
                    objectName: "chatInviteCard"
                    visible: bubbleRow.modelData.invite
                    readonly property bool own: bubbleRow.modelData.own
                    anchors.right: own ? parent.right : undefined
                    anchors.left: own ? undefined : parent.left
                    width: 320
                    height: inviteColumn.implicitHeight + 24
                    radius: 14
                    color: Qt.rgba(0.18, 0.83, 0.75, 0.08)
                    border.color: "#2dd4bf"
                    Column {
                        id: inviteColumn
                        x: 14
                        y: 12
                        width: parent.width - 28
                        spacing: 6
                        Row {
                            spacing: 6
                            SvgIcon { width: 16; height: 16; source: "qrc:/sorvane/icons/community/jam.svg"; color: "#2dd4bf" }
                            CommunityText { text: "ПРИГЛАШЕНИЕ В JAM"; size: 11; font.weight: Font.Bold; color: "#2dd4bf" }
                        }
                        CommunityText { width: parent.width; text: bubbleRow.modelData.roomName; size: 15; font.weight: Font.DemiBold }
                        CommunityText { width: parent.width; text: "Код комнаты: " + bubbleRow.modelData.roomCode; size: 12; alpha: 0.7 }
                        Item {
                            width: parent.width
                            height: joinButton.visible ? joinButton.height : 0
                            CommunityButton {
                                id: joinButton
                                objectName: "chatJoinInvite"
                                visible: !inviteCard.own
                                anchors.right: parent.right
                                text: "Принять приглашение"
                                leadingIcon: "community/jam"
                                onClicked: chat.join(bubbleRow.modelData.content)
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: inviteRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: inputRow.top
        height: chat.inRoom ? 40 : 0
        visible: chat.inRoom
        ShellTextButton {
            objectName: "chatSendInvite"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            kind: "text"
            leadingIcon: "community/jam"
            text: "Пригласить в текущую Jam-комнату"
            onClicked: chat.sendInvite()
        }
    }

    Item {
        id: inputRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        height: Math.max(52, field.implicitHeight + 16)
        ScrollView {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.right: sendButton.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            height: Math.min(field.implicitHeight, field.font.pixelSize * 1.5 * 5 + 20)
            TextArea {
                id: field
                objectName: "chatInput"
                placeholderText: "Сообщение…"
                wrapMode: TextEdit.Wrap
                color: "white"
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.4)
                font.family: ShellAppearance.fontFamily
                background: Rectangle { radius: 14; color: Qt.rgba(1, 1, 1, 0.06) }
                Keys.onPressed: (event) => {
                    if ((event.key === Qt.Key_Return) && !event.isAutoRepeat && !(event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true;
                        view.send();
                    }
                }
            }
        }
        ShellIconButton {
            id: sendButton
            objectName: "chatSend"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            size: 42
            icon: chat.sending ? "" : "community/send"
            iconColor: "black"
            fillColor: "#2dd4bf"
            hoverFill: "#5eead4"
            enabled: !chat.sending
            onClicked: view.send()
            BusyIndicator { anchors.centerIn: parent; width: 22; height: 22; running: chat.sending; visible: chat.sending }
        }
    }

    function send() {
        if (chat.send(field.text)) field.text = "";
    }

    // The room's password when the room server refused the invitation's one.
    Popup {
        id: passwordPrompt
        objectName: "jamPasswordPrompt"
        property string roomCode: ""
        property bool answered: false
        function ask(code) { roomCode = code; answered = false; passwordField.text = ""; open(); }
        function answer(value) { answered = true; close(); chat.joinWithPassword(roomCode, value); }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 340
        modal: true
        padding: 20
        onOpened: passwordField.forceActiveFocus()
        onClosed: if (!answered) chat.joinWithPassword(roomCode, null)
        background: Rectangle { radius: 16; color: "#15171c"; border.color: Qt.rgba(1, 1, 1, 0.1) }
        contentItem: Column {
            spacing: 14
            CommunityText { text: "Пароль Jam-комнаты"; size: 16; font.weight: Font.Bold }
            TextField {
                id: passwordField
                objectName: "jamPasswordField"
                width: parent.width
                echoMode: TextInput.Password
                placeholderText: "Пароль"
                color: "white"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                CommunityButton { kind: "outlined"; text: "Отмена"; onClicked: passwordPrompt.close() }
                CommunityButton { objectName: "jamPasswordJoin"; text: "Войти"; onClicked: passwordPrompt.answer(passwordField.text) }
            }
        }
    }
}

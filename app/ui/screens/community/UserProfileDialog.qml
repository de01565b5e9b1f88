import QtQuick
import QtQuick.Controls
import Sorvane

// Another user's profile as a card over any screen, with the actions that fit the relation: edit the
// own profile, add a friend, accept a request, message, invite into the current room, remove.
Popup {
    id: dialog
    objectName: "userProfileDialog"
    readonly property bool en: ShellLanguage.isEn
    readonly property alias controller: profile

    function show(user) {
        profile.user = user;
        open();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(680, parent ? parent.width - 40 : 680)
    height: Math.min(card.implicitHeight, parent ? parent.height - 40 : card.implicitHeight)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.70) }
    background: Rectangle { radius: 22; color: "#101217"; border.color: Qt.rgba(1, 1, 1, 0.08); clip: true }

    UserProfileController {
        id: profile
        onToast: (text) => snack.show(text, 3000)
        onCloseRequested: dialog.close()
    }
    SorvaneEditProfileDialog { id: editor }

    contentItem: Flickable {
        contentHeight: card.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Item {
            id: card
            width: dialog.width
            implicitHeight: cardColumn.height + 24
            ShellSnackBar { id: snack; z: 10 }

            // The same glow for every user.
            Rectangle {
                anchors.fill: parent
                radius: 22
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(0.18, 0.83, 0.75, 0.10) }
                    GradientStop { position: 0.5; color: Qt.rgba(0.55, 0.36, 0.96, 0.05) }
                    GradientStop { position: 1.0; color: "transparent" }
                }
            }
            Column {
                id: cardColumn
                width: parent.width
                spacing: 14
                Item {
                    width: parent.width
                    height: 200
                    ProfileBanner { anchors.fill: parent; source: profile.bannerUrl; radius: 22 }
                    ShellIconButton {
                        objectName: "userProfileClose"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 12
                        icon: "community/close"
                        fillColor: Qt.rgba(0, 0, 0, 0.45)
                        onClicked: dialog.close()
                    }
                }
                Item {
                    x: 22
                    width: parent.width - 44
                    height: Math.max(46, info.height)
                    CommunityAvatar {
                        id: cardAvatar
                        y: -56
                        size: 88
                        ring: "#101217"
                        ringWidth: 4
                        disc: "#1f2229"
                        source: profile.avatarUrl
                        initial: profile.initial
                    }
                    Column {
                        id: info
                        x: cardAvatar.width + 14
                        width: parent.width - x
                        spacing: 3
                        Row {
                            spacing: 8
                            CommunityText { objectName: "userProfileName"; text: profile.name; size: 22; font.weight: Font.Bold; width: Math.min(implicitWidth, info.width - 80) }
                            SorvaneDevBadge { username: profile.handle; size: 18; anchors.verticalCenter: parent.verticalCenter }
                        }
                        CommunityText { visible: profile.handle.length > 0; text: "@" + profile.handle; alpha: 0.55 }
                        CommunityText { visible: profile.joined.length > 0; text: ShellLanguage.pick("В Sorvane с ", "In Sorvane since ") + profile.joined; size: 12; alpha: 0.5 }
                    }
                }
                CommunityText {
                    visible: profile.bio.length > 0
                    x: 22
                    width: parent.width - 44
                    wrapMode: Text.WordWrap
                    elide: Text.ElideNone
                    text: profile.bio
                    alpha: 0.85
                }
                CommunityHeading { x: 22; text: ShellLanguage.pick("СТАТИСТИКА И ЛЮБИМОЕ", "STATS & FAVORITES") }
                Rectangle {
                    x: 22
                    width: parent.width - 44
                    height: stats.height + 28
                    radius: 16
                    color: Qt.rgba(1, 1, 1, 0.045)
                    Column {
                        id: stats
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 12
                        Row {
                            spacing: 10
                            CommunityText { text: ShellLanguage.pick("Время прослушивания", "Listening Time"); alpha: 0.6 }
                            CommunityText { text: profile.listeningTime; font.weight: Font.Bold }
                        }
                        Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.07) }
                        Row {
                            width: parent.width
                            spacing: 10
                            ProfileStat {
                                width: (parent.width - 10) / 2
                                label: ShellLanguage.pick("Любимый артист", "Favorite Artist")
                                value: profile.favoriteArtist.length > 0 ? profile.favoriteArtist : ShellLanguage.pick("Не указан", "Not specified")
                                dim: profile.favoriteArtist.length === 0
                            }
                            ProfileStat {
                                width: (parent.width - 10) / 2
                                label: ShellLanguage.pick("Любимый трек", "Favorite Track")
                                value: profile.favoriteTrack.length > 0 ? profile.favoriteTrack : ShellLanguage.pick("Не указан", "Not specified")
                                dim: profile.favoriteTrack.length === 0
                                valueItem.anchors.rightMargin: 40
                                ShellIconButton {
                                    visible: profile.favoriteTrack.length > 0
                                    anchors.right: parent.right
                                    anchors.rightMargin: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    icon: "community/play"
                                    tooltip: ShellLanguage.pick("Включить любимый трек", "Play favorite track")
                                    onClicked: profile.playFavoriteTrack(true)
                                }
                            }
                        }
                    }
                }

                // ---- actions
                CommunityButton {
                    objectName: "userProfileEdit"
                    visible: profile.isMe
                    x: 22
                    width: parent.width - 44
                    text: ShellLanguage.pick("Редактировать профиль", "Edit Profile")
                    onClicked: { dialog.close(); editor.show(); }
                }
                Row {
                    visible: !profile.isMe
                    x: 22
                    spacing: 10
                    CommunityButton {
                        objectName: "userProfileMain"
                        readonly property string mode: profile.isFriend ? "message" : profile.hasIncomingRequest ? "accept"
                                                     : profile.requestSent ? "sent" : "add"
                        text: mode === "message" ? ShellLanguage.pick("Написать", "Message")
                              : mode === "accept" ? ShellLanguage.pick("Принять заявку", "Accept Request")
                              : mode === "sent" ? ShellLanguage.pick("Запрос отправлен", "Request Sent")
                              : ShellLanguage.pick("Добавить в друзья", "Add Friend")
                        enabled: mode === "message" || (mode !== "sent" && !profile.busy)
                        onClicked: {
                            if (mode === "message") profile.message();
                            else if (mode === "accept") profile.acceptRequest();
                            else if (mode === "add") profile.addFriend(true);
                        }
                    }
                    CommunityButton { objectName: "userProfileDismiss"; kind: "outlined"; text: ShellLanguage.pick("Закрыть", "Close"); onClicked: dialog.close() }
                }
                Row {
                    visible: !profile.isMe && profile.isFriend
                    x: 22
                    spacing: 10
                    CommunityButton {
                        objectName: "userProfileInvite"
                        visible: profile.inRoom
                        kind: "outlined"
                        leadingIcon: "community/jam"
                        text: ShellLanguage.pick("Позвать в Jam", "Invite to Jam")
                        onClicked: profile.inviteToJam()
                    }
                    CommunityButton {
                        objectName: "userProfileRemove"
                        kind: "outlined"
                        textColor: "#ff6b6b"
                        text: ShellLanguage.pick("Удалить из друзей", "Remove from Friends")
                        onClicked: confirm.open()
                    }
                }
            }
        }
    }

    Popup {
        id: confirm
        objectName: "removeFriendConfirm"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 360
        modal: true
        padding: 20
        background: Rectangle { radius: 16; color: "#15171c"; border.color: Qt.rgba(1, 1, 1, 0.1) }
        contentItem: Column {
            spacing: 12
            CommunityText { text: ShellLanguage.pick("Удалить из друзей?", "Remove from friends?"); size: 16; font.weight: Font.Bold }
            CommunityText {
                width: parent.width
                wrapMode: Text.WordWrap
                alpha: 0.75
                text: dialog.en ? "Are you sure you want to remove " + profile.name + " from your friends list?"
                                : "Вы действительно хотите удалить " + profile.name + " из списка друзей?"
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                CommunityButton { kind: "outlined"; text: ShellLanguage.pick("Отмена", "Cancel"); onClicked: confirm.close() }
                CommunityButton { objectName: "removeFriendYes"; danger: true; text: ShellLanguage.pick("Удалить", "Remove"); onClicked: { confirm.close(); profile.removeFriend(true); } }
            }
        }
    }

}

import QtQuick
import QtQuick.Controls
import Sorvane

// Another user's profile inside the community window: the given record at once, the full one when it
// has arrived, with message, friend and favourite-track actions.
Item {
    id: view
    objectName: "fullUserProfileView"
    property var user: ({})
    readonly property bool en: ShellLanguage.isEn
    readonly property alias controller: profile
    signal back()
    signal message(var record)
    signal toast(string text)

    UserProfileController {
        id: profile
        user: view.user
        onToast: (text) => view.toast(text)
    }

    // The profile's theme, faintly behind everything.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(profile.themePrimary.r, profile.themePrimary.g, profile.themePrimary.b, 0.12) }
            GradientStop { position: 0.45; color: Qt.rgba(profile.themeSecondary.r, profile.themeSecondary.g, profile.themeSecondary.b, 0.05) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.height + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: column
            width: Math.min(flick.width > 900 ? 760 : flick.width, flick.width) - 40
            x: (flick.width - width) / 2
            y: 20
            spacing: 16

            Item {
                width: parent.width
                height: 30
                Row {
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    SvgIcon { width: 16; height: 16; source: "qrc:/sorvane/icons/community/back.svg"; color: "#2dd4bf"; anchors.verticalCenter: parent.verticalCenter }
                    CommunityText {
                        objectName: "profileBackLink"
                        text: ShellLanguage.pick("Назад", "Back")
                        color: "#2dd4bf"
                        MouseArea { anchors.fill: parent; anchors.margins: -6; cursorShape: Qt.PointingHandCursor; onClicked: view.back() }
                    }
                }
                BusyIndicator { objectName: "profileLoading"; anchors.right: parent.right; width: 24; height: 24; running: profile.loading; visible: profile.loading }
            }

            Item {
                width: parent.width
                height: 220 + 20
                ProfileBanner { width: parent.width; source: profile.bannerUrl }
                CommunityAvatar {
                    x: 24
                    y: 220 - 60
                    size: 90
                    ring: "white"
                    ringWidth: 3
                    disc: "#1f2229"
                    source: profile.avatarUrl
                    initial: profile.initial
                }
            }

            Item {
                width: parent.width
                height: Math.max(identity.height, actions.height)
                Column {
                    id: identity
                    anchors.left: parent.left
                    anchors.right: actions.left
                    anchors.rightMargin: 12
                    spacing: 4
                    Row {
                        spacing: 8
                        CommunityText { objectName: "profileName"; text: profile.name; size: 24; font.weight: Font.Bold }
                        SorvaneDevBadge { username: profile.handle; size: 16; anchors.verticalCenter: parent.verticalCenter }
                    }
                    CommunityText { objectName: "profileHandle"; text: "@" + profile.handle; alpha: 0.55 }
                    CommunityText {
                        visible: profile.joined.length > 0
                        text: ShellLanguage.pick("В Sorvane с ", "Member since ") + profile.joined
                        size: 12
                        alpha: 0.5
                    }
                }
                Row {
                    id: actions
                    anchors.right: parent.right
                    spacing: 8
                    CommunityButton {
                        objectName: "profileMessage"
                        text: ShellLanguage.pick("Написать", "Message")
                        leadingIcon: "community/chat"
                        onClicked: view.message(profile.shown)
                    }
                    CommunityButton {
                        objectName: "profileFriendAction"
                        kind: "outlined"
                        danger: profile.isFriend
                        textColor: profile.isFriend ? "#ff6b6b" : "white"
                        text: profile.isFriend ? ShellLanguage.pick("Удалить из друзей", "Remove") : ShellLanguage.pick("Добавить в друзья", "Add friend")
                        onClicked: profile.isFriend ? profile.removeFriend(false) : profile.addFriend(false)
                    }
                }
            }

            Rectangle {
                visible: profile.bio.length > 0
                width: parent.width
                height: bioText.implicitHeight + 28
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.045)
                CommunityText { id: bioText; x: 14; y: 14; width: parent.width - 28; text: profile.bio; wrapMode: Text.WordWrap; elide: Text.ElideNone; alpha: 0.85 }
            }

            CommunityHeading { text: ShellLanguage.pick("СТАТИСТИКА И ЛЮБИМОЕ", "STATS & FAVORITES") }
            Rectangle {
                width: parent.width
                height: statsColumn.height + 28
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.045)
                border.color: Qt.rgba(1, 1, 1, 0.07)
                Column {
                    id: statsColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 12
                    Row {
                        spacing: 10
                        CommunityText { text: ShellLanguage.pick("Время прослушивания", "Listening Time"); alpha: 0.6 }
                        CommunityText { objectName: "profileListening"; text: profile.listeningTime; font.weight: Font.Bold }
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
                            id: trackTile
                            width: (parent.width - 10) / 2
                            label: ShellLanguage.pick("Любимый трек", "Favorite Track")
                            value: profile.favoriteTrack.length > 0 ? profile.favoriteTrack : ShellLanguage.pick("Не указан", "Not specified")
                            dim: profile.favoriteTrack.length === 0
                            valueItem.anchors.rightMargin: 40
                            ShellIconButton {
                                objectName: "profilePlayFavorite"
                                visible: profile.favoriteTrack.length > 0
                                anchors.right: parent.right
                                anchors.rightMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                icon: profile.startingPlayback ? "" : "community/play"
                                tooltip: ShellLanguage.pick("Включить любимый трек", "Play favorite track")
                                onClicked: profile.playFavoriteTrack(false)
                                BusyIndicator { anchors.centerIn: parent; width: 20; height: 20; running: profile.startingPlayback; visible: profile.startingPlayback }
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 64
                radius: 16
                color: Qt.rgba(profile.themePrimary.r, profile.themePrimary.g, profile.themePrimary.b, 0.06)
                border.color: Qt.rgba(profile.themePrimary.r, profile.themePrimary.g, profile.themePrimary.b, 0.4)
                Rectangle {
                    id: themeDot
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26; height: 26; radius: 13
                    gradient: Gradient {
                        GradientStop { position: 0; color: profile.themePrimary }
                        GradientStop { position: 1; color: profile.themeSecondary }
                    }
                }
                Column {
                    anchors.left: themeDot.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    CommunityText { objectName: "profileThemeName"; text: profile.themeName; font.weight: Font.DemiBold }
                    CommunityText {
                        width: parent.width
                        text: ShellLanguage.pick("Эта тема окрашивает фон и свечение профиля у друзей", "This theme tints background glow of their profile")
                        size: 12
                        alpha: 0.55
                    }
                }
            }
        }
    }
}

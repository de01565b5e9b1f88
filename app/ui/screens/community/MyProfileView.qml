import QtQuick
import QtQuick.Controls
import Sorvane

// The signed-in user's own profile as others see it, and the place to change banner, avatar,
// favourites and profile theme.
Item {
    id: view
    objectName: "myProfileView"
    readonly property bool en: ShellLanguage.isEn
    readonly property alias controller: me
    signal toast(string text, int ms)

    MyProfileController {
        id: me
        onToast: (text, ms) => view.toast(text, ms)
        onThemeStored: themeSheet.close()
    }
    SorvaneEditProfileController {
        id: avatarPicker
        shown: true
        onFramingRequested: (path) => cropper.show(path)
        onAvatarUploaded: view.toast("Аватар загружен на сервер", 4000)
    }
    SorvaneAvatarCropperDialog {
        id: cropper
        onFinished: (path) => me.uploadAvatar(path)
    }
    SorvaneEditProfileDialog { id: editor }
    FavoritePicker {
        id: favoritePicker
        onStore: (text) => trackMode ? me.setFavoriteTrack(text) : me.setFavoriteArtist(text)
    }

    CommunityText {
        objectName: "myProfileSignedOut"
        anchors.centerIn: parent
        visible: !me.signedIn
        text: "Войдите в аккаунт Sorvane"
        alpha: 0.7
    }

    Rectangle {
        anchors.fill: parent
        visible: me.signedIn
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(me.theme.primary.r, me.theme.primary.g, me.theme.primary.b, 0.12) }
            GradientStop { position: 0.45; color: Qt.rgba(me.theme.secondary.r, me.theme.secondary.g, me.theme.secondary.b, 0.05) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: me.signedIn
        contentHeight: column.height + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: column
            width: (flick.width > 900 ? 760 : flick.width) - 40
            x: (flick.width - width) / 2
            y: 20
            spacing: 16

            CommunityHeading { text: ShellLanguage.pick("ТВОЙ ПРОФИЛЬ", "YOUR PROFILE") }
            Item {
                width: parent.width
                height: 220
                ProfileBanner { anchors.fill: parent; source: me.bannerUrl }
                CommunityButton {
                    objectName: "uploadBanner"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 14
                    kind: "outlined"
                    leadingIcon: "community/upload"
                    text: ShellLanguage.pick("Загрузить баннер", "Upload banner")
                    onClicked: me.uploadBanner()
                }
                Item {
                    x: 18
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 14
                    width: 84
                    height: 84
                    CommunityAvatar {
                        anchors.fill: parent
                        size: 84
                        ring: "white"
                        ringWidth: 3
                        disc: "#1f2229"
                        source: me.avatarMissingFile ? "" : (me.avatarUrl.indexOf("http") === 0 ? me.avatarUrl
                                                             : me.avatarUrl.length > 0 ? "file://" + me.avatarUrl : "")
                        initial: me.avatarMissingFile || me.avatarUrl.length > 0 && me.avatarUrl.indexOf("http") !== 0 ? "" : me.initial
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: 26; height: 26; radius: 13
                        color: "#2dd4bf"
                        SvgIcon { anchors.centerIn: parent; width: 14; height: 14; source: "qrc:/sorvane/icons/community/camera.svg"; color: "black" }
                    }
                    MouseArea {
                        id: avatarMouse
                        objectName: "changeAvatar"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: avatarPicker.pickAvatar()
                    }
                    ShellToolTip { visible: avatarMouse.containsMouse; text: ShellLanguage.pick("Сменить аватар профиля", "Change profile avatar") }
                }
            }

            Item {
                width: parent.width
                height: identity.height
                Column {
                    id: identity
                    anchors.left: parent.left
                    anchors.right: editButton.left
                    spacing: 4
                    Row {
                        spacing: 8
                        CommunityText { objectName: "myProfileName"; text: me.displayName; size: 24; font.weight: Font.Bold }
                        SorvaneDevBadge { username: me.handle; displayName: me.displayName; size: 14; anchors.verticalCenter: parent.verticalCenter }
                    }
                    CommunityText { text: "@" + me.handle; alpha: 0.55 }
                }
                CommunityButton {
                    id: editButton
                    objectName: "myProfileEdit"
                    anchors.right: parent.right
                    kind: "outlined"
                    leadingIcon: "community/edit"
                    text: ShellLanguage.pick("Изменить", "Edit")
                    onClicked: editor.show()
                }
            }

            CommunityText {
                visible: me.bio.length > 0
                width: parent.width
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                text: me.bio
                alpha: 0.85
            }

            Rectangle {
                width: parent.width
                height: stats.height + 28
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.045)
                border.color: Qt.rgba(1, 1, 1, 0.07)
                Column {
                    id: stats
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    CommunityHeading { text: ShellLanguage.pick("СТАТИСТИКА И ЛЮБИМОЕ", "STATISTICS & FAVORITES") }
                    ProfileStat { width: parent.width; label: ShellLanguage.pick("Время прослушивания", "Total Listening Time"); value: me.listeningTime }
                    Row {
                        width: parent.width
                        spacing: 10
                        ProfileStat {
                            objectName: "favoriteArtistTile"
                            width: (parent.width - 10) / 2
                            label: ShellLanguage.pick("Любимый артист", "Favorite Artist")
                            value: me.favoriteArtist.trim().length > 0 ? me.favoriteArtist : ShellLanguage.pick("+ Указать артиста", "+ Set artist")
                            dim: !me.hasFavoriteArtist
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: favoritePicker.ask(false, me.favoriteArtist, "", me.favoriteArtistNames())
                            }
                        }
                        ProfileStat {
                            objectName: "favoriteTrackTile"
                            width: (parent.width - 10) / 2
                            label: ShellLanguage.pick("Любимый трек", "Favorite Track")
                            value: me.favoriteTrack.trim().length > 0 ? me.favoriteTrack : ShellLanguage.pick("+ Указать трек", "+ Set track")
                            dim: !me.hasFavoriteTrack
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: favoritePicker.ask(true, me.favoriteTrack, me.nowPlayingText(), me.likedTrackTexts())
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: themeColumn.height + 28
                radius: 16
                color: Qt.rgba(me.theme.primary.r, me.theme.primary.g, me.theme.primary.b, 0.05)
                border.color: Qt.rgba(me.theme.primary.r, me.theme.primary.g, me.theme.primary.b, 0.45)
                Column {
                    id: themeColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    Item {
                        width: parent.width
                        height: 34
                        CommunityHeading { anchors.verticalCenter: parent.verticalCenter; text: ShellLanguage.pick("ТЕМА ПРОФИЛЯ", "PROFILE THEME") }
                        CommunityButton {
                            objectName: "changeTheme"
                            anchors.right: parent.right
                            kind: "outlined"
                            leadingIcon: "community/palette"
                            text: ShellLanguage.pick("Сменить тему", "Change theme")
                            onClicked: themeSheet.open()
                        }
                    }
                    Row {
                        spacing: 8
                        Rectangle { width: 14; height: 14; radius: 7; color: me.theme.primary; anchors.verticalCenter: parent.verticalCenter }
                        Rectangle { width: 14; height: 14; radius: 7; color: me.theme.secondary; anchors.verticalCenter: parent.verticalCenter }
                        CommunityText { objectName: "myThemeName"; text: me.theme.name; font.weight: Font.DemiBold }
                        Rectangle {
                            height: 20; width: tagText.implicitWidth + 14; radius: 10
                            color: Qt.rgba(1, 1, 1, 0.08)
                            anchors.verticalCenter: parent.verticalCenter
                            CommunityText { id: tagText; anchors.centerIn: parent; size: 10; text: me.theme.preset ? ShellLanguage.pick("Пресет", "Preset") : ShellLanguage.pick("Своя тема", "Custom Theme") }
                        }
                    }
                    CommunityText {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        size: 12
                        alpha: 0.55
                        text: ShellLanguage.pick("Выбранная тема окрашивает фон и свечение твоего профиля у тебя и твоих друзей.",
                                     "The chosen theme styles the background and ambient glow of your profile.")
                    }
                }
            }

            Row {
                width: parent.width
                spacing: 10
                ProfileStat { objectName: "myFriendCount"; width: (parent.width - 10) / 2; label: ShellLanguage.pick("Друзья", "Friends"); value: String(me.friendCount) }
                ProfileStat { width: (parent.width - 10) / 2; label: ShellLanguage.pick("Регистрация", "Joined"); value: me.joined }
            }
        }
    }

    // The theme sheet (its texts are Russian in both languages).
    Popup {
        id: themeSheet
        objectName: "profileThemeSheet"
        parent: Overlay.overlay
        x: (parent.width - width) / 2
        y: parent.height - height
        width: Math.min(560, parent.width)
        modal: true
        padding: 0
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        background: Rectangle { radius: 20; color: "#14161b"; border.color: Qt.rgba(1, 1, 1, 0.08) }
        contentItem: Column {
            Item {
                width: parent.width
                height: 56
                SvgIcon { x: 18; anchors.verticalCenter: parent.verticalCenter; width: 20; height: 20; source: "qrc:/sorvane/icons/community/palette.svg"; color: "#2dd4bf" }
                CommunityText { x: 48; anchors.verticalCenter: parent.verticalCenter; text: "Выбери тему для своего профиля"; size: 15; font.weight: Font.Bold }
                ShellIconButton { anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter; icon: "community/close"; onClicked: themeSheet.close() }
            }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }
            Repeater {
                model: me.themes
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool current: modelData.id === me.currentThemeId
                    objectName: "themeRow_" + modelData.id
                    width: themeSheet.width
                    height: 58
                    color: current ? Qt.rgba(1, 1, 1, 0.05) : rowMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.03) : "transparent"
                    Row {
                        x: 18
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Rectangle { width: 18; height: 18; radius: 9; color: modelData.primary; anchors.verticalCenter: parent.verticalCenter }
                        Rectangle { width: 18; height: 18; radius: 9; color: modelData.secondary; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            leftPadding: 8
                            anchors.verticalCenter: parent.verticalCenter
                            CommunityText { text: modelData.name; font.weight: current ? Font.Bold : Font.Normal }
                            CommunityText { text: modelData.preset ? "Встроенный пресет" : "Пользовательская тема"; size: 11; alpha: 0.5 }
                        }
                    }
                    SvgIcon {
                        visible: current
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18; height: 18
                        source: "qrc:/sorvane/icons/community/check.svg"
                        color: "#2dd4bf"
                    }
                    MouseArea { id: rowMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: me.setTheme(modelData.id) }
                }
            }
            Item { width: 1; height: 12 }
        }
    }
}

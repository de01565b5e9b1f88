import QtQuick
import Sorvane

// The product account section of the accounts pages: the account card (signed in: the status chip,
// profile, cloud sync and restore, the bio; signed out: the invitation), the cloud playlists panel,
// the community and support links, the setup wizard and the version badge.
Column {
    id: section
    property var controller
    readonly property var account: controller ? controller.product : ({})
    readonly property bool signedIn: account.connected === true
    spacing: 12

    component Tile: Rectangle {
        property string heading
        property string sub
        property string icon
        property color tint
        property string button
        property string chipId
        width: (section.width - 10) / 2
        height: 104
        radius: 12
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)
        border.width: 1
        border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.25)
        Column {
            x: 14; y: 12
            width: parent.width - 28
            spacing: 4
            Row {
                spacing: 8
                SettingsIcon { name: parent.parent.parent.icon; size: 16; color: parent.parent.parent.tint }
                Text { text: parent.parent.parent.heading; color: "white"; font.family: ShellAppearance.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold }
            }
            Text { text: parent.parent.sub; color: Qt.rgba(1, 1, 1, 0.55); font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
        }
        ShellTextButton {
            objectName: "chip_" + parent.chipId
            x: 14; y: parent.height - height - 12
            kind: "outlined"; minHeight: 28; fontSize: 12
            text: parent.button
            onClicked: section.controller.requestChip(parent.chipId)
        }
    }

    SettingsServiceCard {
        objectName: "serviceCard_sorvane"
        width: section.width
        title: section.account.title || ""
        badge: "SELFHOSTED"
        accent: section.account.usingGlobal === true ? "#3B82F6" : ShellAppearance.accent
        icon: "qrc:/sorvane/icons/sorv_logo.svg"
        userName: section.account.userName || ""
        avatarUrl: section.account.avatarUrl || ""
        connected: section.signedIn
        loading: section.account.loading === true
        actionLabel: section.account.actionLabel || ""
        avatarTappable: section.signedIn
        onAction: section.controller.requestAction("sorvane")
        onReload: section.controller.requestReload("sorvane")
        onAvatarTapped: section.controller.requestChip("profile")

        Flow {
            visible: section.signedIn
            width: parent ? parent.width : 300
            spacing: 8
            Rectangle {
                height: 30; radius: 8
                width: statusText.implicitWidth + 20
                color: Qt.rgba(0.2, 0.83, 0.6, 0.12)
                Text { id: statusText; anchors.centerIn: parent; text: "✓ " + ShellLanguage.pick("Авторизован в сети Sorvane", "Authorized in Sorvane Network"); color: "#34D399"; font.family: ShellAppearance.fontFamily; font.pixelSize: 12 }
            }
            ShellTextButton { objectName: "chip_profile"; kind: "outlined"; minHeight: 30; fontSize: 12; text: ShellLanguage.pick("Редактировать профиль", "Edit Profile"); onClicked: section.controller.requestChip("profile") }
            ShellTextButton { objectName: "chip_sync"; kind: "outlined"; minHeight: 30; fontSize: 12; text: ShellLanguage.pick("Синхронизировать", "Sync Cloud"); onClicked: section.controller.requestChip("sync") }
            ShellTextButton { objectName: "chip_restore"; kind: "outlined"; minHeight: 30; fontSize: 12; text: ShellLanguage.pick("Восстановить", "Restore"); onClicked: section.controller.requestChip("restore") }
        }
        Text {
            visible: section.signedIn && (section.account.bio || "") !== ""
            width: parent ? parent.width : 300
            text: section.account.bio || ""
            font.italic: true
            wrapMode: Text.WordWrap
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
        }
        Text {
            visible: !section.signedIn
            width: parent ? parent.width : 300
            wrapMode: Text.WordWrap
            text: ShellLanguage.pick("Войдите или создайте аккаунт Sorvane для синхронизации медиатеки, избранных треков и профиля.",
                                     "Sign in or create a Sorvane account to sync your library, favorites and profile.")
            color: Qt.rgba(1, 1, 1, 0.62)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
        }
    }

    Rectangle {
        objectName: "cloudPlaylistsPanel"
        visible: section.signedIn
        width: section.width
        height: 112
        radius: 14
        color: "#141418"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.07)
        Column {
            x: 16; y: 14
            spacing: 4
            Text { text: ShellLanguage.pick("Облачные плейлисты Sorvane", "Sorvane Cloud Playlists"); color: "white"; font.family: ShellAppearance.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold }
            Text { objectName: "playlistCountLine"; text: ShellLanguage.pick("Созданных плейлистов: ", "Created playlists: ") + (section.account.playlistCount || 0); color: Qt.rgba(1, 1, 1, 0.55); font.family: ShellAppearance.fontFamily; font.pixelSize: 12 }
        }
        Row {
            x: 16; y: parent.height - height - 14
            spacing: 8
            ShellTextButton {
                objectName: "chip_playlist"; minHeight: 30; fontSize: 12
                fill: ShellAppearance.theme.effectiveButtonColor
                fillText: ShellAppearance.luminance(fill) > 0.5 ? "black" : "white"
                text: ShellLanguage.pick("Создать плейлист", "Create Playlist")
                onClicked: section.controller.requestChip("playlist")
            }
            ShellTextButton { objectName: "chip_themeCreator"; kind: "outlined"; minHeight: 30; fontSize: 12; outline: ShellAppearance.accent; text: ShellLanguage.pick("Конструктор тем", "Theme Creator"); onClicked: section.controller.requestChip("themeCreator") }
            ShellTextButton { objectName: "chip_themeWorkshop"; kind: "outlined"; minHeight: 30; fontSize: 12; outline: ShellAppearance.accent; text: ShellLanguage.pick("Мастерская тем", "Theme Workshop"); onClicked: section.controller.requestChip("themeWorkshop") }
        }
    }

    SettingsGroup {
        width: section.width
        title: ShellLanguage.pick("Сообщество и поддержка Sorvane", "Sorvane Community & Support")
        description: ShellLanguage.pick("Официальные Telegram-ресурсы, бот поддержки и поддержка разработки",
                                        "Official Telegram channels, support bot and developer donations")
        Column {
            width: parent ? parent.width : 300
            spacing: 10
            Row {
                spacing: 10
                Tile { heading: "ТГ-канал NoSorvane"; sub: "@NoSorvane · Новости и релизы"; icon: "broadcast"; tint: "#2AABEE"; button: "Перейти"; chipId: "news" }
                Tile { heading: "Поддержка Sorvane"; sub: "@NoSorvane_bot · Баги и помощь"; icon: "signal"; tint: "#22C55E"; button: "Бот ТГ"; chipId: "bot" }
            }
            Rectangle {
                width: parent.width
                height: donate.implicitHeight + 24
                radius: 12
                color: Qt.rgba(0.98, 0.57, 0.24, 0.07)
                border.width: 1
                border.color: Qt.rgba(0.98, 0.57, 0.24, 0.22)
                Column {
                    id: donate
                    x: 14; y: 12
                    width: parent.width - 28
                    spacing: 6
                    Text { text: "♥ " + ShellLanguage.pick("Поддержать разработчика и Sorvane", "Support Developer & Sorvane"); color: "#FB923C"; font.family: ShellAppearance.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold }
                    Text { width: parent.width; wrapMode: Text.WordWrap; text: ShellLanguage.pick("Донаты помогают оплачивать сервера и ускоряют разработку Sorvane", "Donations help pay for hosting, infrastructure, and keep Sorvane free"); color: Qt.rgba(1, 1, 1, 0.55); font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
                    Row {
                        spacing: 8
                        ShellTextButton { objectName: "chip_donationAlerts"; kind: "outlined"; minHeight: 28; fontSize: 12; text: "DonationAlerts"; onClicked: section.controller.requestChip("donationAlerts") }
                        ShellTextButton { objectName: "chip_donateX"; kind: "outlined"; minHeight: 28; fontSize: 12; text: "DonateX"; onClicked: section.controller.requestChip("donateX") }
                    }
                }
            }
        }
    }

    SettingsGroup {
        width: section.width
        title: ShellLanguage.pick("Первоначальная настройка Sorvane", "Initial Setup Wizard")
        description: ShellLanguage.pick("Запустить пошаговый мастер первой настройки: выбор темы, подключение стримингов, настройки звука.",
                                        "Rerun the initial welcome setup: themes, services, sound settings, and preferences.")
        Item {
            width: parent ? parent.width : 300
            height: Math.max(wizardTexts.implicitHeight, wizardButton.height) + 8
            Column {
                id: wizardTexts
                width: parent.width - wizardButton.width - 16
                spacing: 3
                Text { text: ShellLanguage.pick("Мастер приветствия и параметров", "Welcome & Configuration Wizard"); color: "white"; font.family: ShellAppearance.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold }
                Text { width: parent.width; wrapMode: Text.WordWrap; text: ShellLanguage.pick("Позволяет в любой момент заново пройти слайды знакомства и базовой калибровки", "Allows you to walk through the onboarding slides again anytime"); color: Qt.rgba(1, 1, 1, 0.55); font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
            }
            ShellTextButton {
                id: wizardButton
                objectName: "chip_wizard"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                minHeight: 32; fontSize: 12
                leadingIcon: "settings/sparkles"; iconSize: 14
                fill: ShellAppearance.theme.effectiveButtonColor
                fillText: ShellAppearance.luminance(fill) > 0.5 ? "black" : "white"
                text: ShellLanguage.pick("Пройти настройку", "Start Wizard")
                onClicked: section.controller.requestChip("wizard")
            }
        }
    }

    Item {
        width: section.width
        height: 26
        Rectangle {
            anchors.right: parent.right
            height: 24; radius: 12
            width: versionText.implicitWidth + 22
            color: Qt.rgba(1, 1, 1, 0.05)
            Text { id: versionText; anchors.centerIn: parent; text: "✦ " + ShellLanguage.pick("Версия pre-release beta 0.1", "Version pre-release beta 0.1"); color: Qt.rgba(1, 1, 1, 0.5); font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
        }
    }
}

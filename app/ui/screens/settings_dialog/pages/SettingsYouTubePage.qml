import QtQuick
import Sorvane

// The YouTube page: the YouTube Music account card, then the fallback cookie file (its count, the
// import of a Netscape cookie file and the clearing).
Column {
    id: page
    objectName: "settingsYouTubePage"
    property var dialog
    property var host
    spacing: 12

    SettingsAccountsPage {
        id: cards
        width: page.width
        dialog: page.dialog
        host: page.host
    }
    readonly property var controller: cards.controller

    Text {
        width: page.width
        wrapMode: Text.WordWrap
        text: ShellLanguage.pick("Запасной файл cookies (для редких блокировок IP на хостинге/VPN)",
                                 "Fallback cookies file (for rare hosting/VPN IP blocks)")
        color: Qt.rgba(1, 1, 1, 0.7)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Rectangle {
        objectName: "cookieCard"
        width: page.width
        height: cookieColumn.implicitHeight + 28
        radius: 14
        color: "#141418"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.07)
        Column {
            id: cookieColumn
            x: 16; y: 14
            width: parent.width - 32
            spacing: 8
            Row {
                spacing: 8
                SettingsIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: page.controller.hasCookies ? "check_circle" : "info"
                    size: 16
                    color: page.controller.hasCookies ? "#34D399" : Qt.rgba(1, 1, 1, 0.45)
                }
                Text {
                    objectName: "cookieStatus"
                    text: page.controller.hasCookies
                          ? ShellLanguage.pick("Куки загружены (", "Cookies loaded (") + page.controller.cookieCount + ")"
                          : ShellLanguage.pick("Куки не загружены", "Cookies not loaded")
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: ShellLanguage.pick("Используются как аварийный фоллбэк InnerTube, если Google блокирует IP адрес хостинга (\"Sign in to confirm you're not a bot\").",
                                         "Used as emergency InnerTube fallback if Google blocks hosting IP address (\"Sign in to confirm you're not a bot\").")
                color: Qt.rgba(1, 1, 1, 0.55)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 11
            }
            Row {
                spacing: 8
                ShellTextButton {
                    objectName: "importCookiesButton"
                    kind: "outlined"; minHeight: 32; fontSize: 12
                    text: ShellLanguage.pick("Импортировать cookies.txt", "Import cookies.txt")
                    onClicked: page.controller.requestImportCookies()
                }
                ShellTextButton {
                    objectName: "clearCookiesButton"
                    visible: page.controller.hasCookies
                    kind: "text"; textColor: "#FF5A5F"; minHeight: 32; fontSize: 12
                    text: ShellLanguage.pick("Очистить", "Clear")
                    onClicked: page.controller.requestClearCookies()
                }
            }
        }
    }
}

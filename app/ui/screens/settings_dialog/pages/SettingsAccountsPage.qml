import QtQuick
import Sorvane

// The accounts pages: the product account section and the music service cards, as the page key
// asks (all of them on the accounts page, one on a service's page). Every control reaches a
// sign-in or account service or one of the credential dialogs; what happened floats as a message.
Column {
    id: page
    objectName: "settingsAccountsPage"
    property var dialog
    property var host
    readonly property string sectionKey: dialog ? dialog.section : "accounts"
    readonly property alias controller: accounts
    spacing: 14

    function say(text, ok) { if (page.host) page.host.showMessage(text, ok); }

    AccountsPageController {
        id: accounts
        section: page.sectionKey
        onMessage: (text, ok) => page.say(text, ok)
        onManualYandexTokenDialogRequested: manualToken.show()
        onSpotifyClientDialogRequested: spotifyClient.open()
        onYouTubeClientDialogRequested: youTubeClient.open()
        onDedicatedBrowserDialogRequested: dedicatedBrowser.begin()
    }
    Connections {
        target: page.dialog ? page.dialog.storage : null
        function onMessage(text, ok) { if (page.sectionKey === "yandex" || page.sectionKey === "accounts") page.say(text, ok); }
    }

    Item { width: 1; height: 4 }

    // ---- the product account
    SettingsProductAccount {
        visible: accounts.showsProduct
        width: page.width
        controller: accounts
    }

    // ---- the music service cards
    Repeater {
        model: accounts.cards
        delegate: SettingsServiceCard {
            required property var modelData
            objectName: "serviceCard_" + modelData.key
            width: page.width
            title: modelData.title
            badge: modelData.badge
            accent: modelData.accent
            icon: modelData.icon
            userName: modelData.userName
            avatarUrl: modelData.avatarUrl
            connected: modelData.connected
            loading: modelData.loading
            actionLabel: modelData.actionLabel
            onAction: accounts.requestAction(modelData.key)
            onReload: accounts.requestReload(modelData.key)

            Repeater {
                model: modelData.lines
                delegate: Text {
                    required property var modelData
                    width: parent ? parent.width : 300
                    text: modelData.text
                    wrapMode: Text.WordWrap
                    color: modelData.tone === "good" ? "#34D399" : modelData.tone === "warn" ? "#FBBF24"
                         : modelData.tone === "info" ? "#60A5FA" : Qt.rgba(1, 1, 1, 0.62)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                }
            }
            Flow {
                width: parent ? parent.width : 300
                spacing: 8
                visible: modelData.chips.length > 0
                Repeater {
                    model: modelData.chips
                    delegate: ShellTextButton {
                        required property var modelData
                        objectName: "chip_" + modelData.id
                        kind: modelData.tone === "link" ? "text" : "outlined"
                        minHeight: 30
                        fontSize: 12
                        horizontalPadding: modelData.tone === "link" ? 4 : 12
                        textColor: modelData.tone === "good" ? "#34D399" : modelData.tone === "danger" ? "#FF5A5F"
                                 : modelData.tone === "link" ? ShellAppearance.accent : Qt.rgba(1, 1, 1, 0.8)
                        outline: modelData.tone === "good" ? Qt.rgba(0.2, 0.83, 0.6, 0.5)
                               : modelData.tone === "danger" ? Qt.rgba(1, 0.35, 0.37, 0.5) : Qt.rgba(1, 1, 1, 0.2)
                        enabled: modelData.id !== "yandexCache" || !(page.dialog && page.dialog.storage.clearingCache)
                        text: modelData.id === "yandexCache" && page.dialog && page.dialog.storage.clearingCache
                              ? ShellLanguage.pick("Очистка кэша...", "Clearing cache...") : modelData.text
                        onClicked: {
                            if (modelData.id === "yandexCache") page.dialog.storage.requestClearCache();
                            else accounts.requestChip(modelData.id);
                        }
                    }
                }
            }
        }
    }

    YandexManualTokenDialog {
        id: manualToken
        objectName: "settingsManualTokenDialog"
        onFinished: (ok) => { if (ok) page.say(accounts.yandexGreeting(), true); }
    }
    SettingsSpotifyClientDialog { id: spotifyClient; controller: accounts; onMessage: (text, ok) => page.say(text, ok) }
    SettingsYouTubeClientDialog { id: youTubeClient; controller: accounts }
    SettingsDedicatedBrowserDialog { id: dedicatedBrowser; controller: accounts; onMessage: (text, ok) => page.say(text, ok) }
}

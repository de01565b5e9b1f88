import QtQuick
import QtQuick.Controls
import Sorvane

// The Spotify client: a built-in preset or an own client id, with the redirect address that client
// needs registered. The choice is pending until "Сохранить"; the reset button follows what the
// service holds, not the pending choice.
SignInDialogFrame {
    id: dialog
    objectName: "spotifyClientDialog"
    property var controller
    property var service: ({})
    property bool ownMode: false
    property string preset: "sorvaneServer"
    readonly property string redirect: (ownMode || preset === "sorvaneServer") ? "http://127.0.0.1:8898/login"
                                                                                : "http://127.0.0.1:8989/ncspot_login"
    title: "Настройка Client ID Spotify"
    iconSource: "qrc:/sorvane/icons/settings/broadcast.svg"
    accent: "#1DB954"
    maxWidth: 520
    signal message(string text, bool ok)

    function refresh() { service = controller.spotifyClientState(); }
    function open() {
        refresh();
        ownField.text = service.ownId;
        ownMode = service.ownId.trim() !== "";
        preset = service.preset;
        visible = true;
    }
    function choose(entry) {
        if (entry === "own") { ownMode = true; return; }
        ownMode = false;
        preset = entry;
        ownField.text = "";
    }
    Connections {
        target: dialog.controller
        function onSpotifyClientSaved(closed) { if (closed && dialog.visible) dialog.close(); }
        function onChanged() { if (dialog.visible) dialog.refresh(); }
    }

    Column {
        width: dialog.innerWidth
        spacing: 14
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Встроенный ncspot ID используется несколькими open-source плеерами для Spotify Web API и может упираться в общий лимит. Надёжнее создать собственный Client ID. Librespot ID — это ID Spotify Desktop, и Web API может отвечать на него 429."
            color: dialog.mutedColor
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
        }
        Rectangle {
            width: parent.width
            height: 48
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.05)
            Column {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 70
                spacing: 2
                Text {
                    objectName: "presetRow"
                    width: parent.width
                    elide: Text.ElideRight
                    text: dialog.ownMode ? "Собственный Client ID"
                                         : "Встроенный пресет: " + (dialog.service.presetTitles ? dialog.service.presetTitles[dialog.preset] : "")
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                }
                Text {
                    visible: !dialog.ownMode
                    text: "порт " + (dialog.preset === "ncspot" ? 8989 : 8898)
                    color: dialog.mutedColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 11
                }
            }
            ShellIconButton {
                objectName: "presetMenuButton"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                icon: "settings/chevron_right"
                tooltip: "Сменить пресет"
                onClicked: presetMenu.open()
                Menu {
                    id: presetMenu
                    objectName: "presetMenu"
                    MenuItem { objectName: "presetServer"; text: dialog.service.serverEntry || ""; onTriggered: dialog.choose("sorvaneServer") }
                    MenuItem { objectName: "presetNcspot"; text: "ncspot — встроенный Web API ID"; onTriggered: dialog.choose("ncspot") }
                    MenuItem { objectName: "presetOwn"; text: "Собственный Client ID…"; onTriggered: dialog.choose("own") }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: redirectBox.implicitHeight + 24
            radius: 12
            color: Qt.rgba(0.11, 0.73, 0.33, 0.07)
            border.width: 1
            border.color: Qt.rgba(0.11, 0.73, 0.33, 0.25)
            Column {
                id: redirectBox
                x: 12; y: 12
                width: parent.width - 24
                spacing: 6
                Text { text: "Обязательный Redirect URI для приложения:"; color: "white"; font.family: ShellAppearance.fontFamily; font.pixelSize: 12 }
                Row {
                    spacing: 6
                    TextEdit {
                        objectName: "redirectText"
                        anchors.verticalCenter: parent.verticalCenter
                        readOnly: true
                        selectByMouse: true
                        text: dialog.redirect
                        color: "#34D399"
                        font.family: ShellAppearance.monoFontFamily
                        font.pixelSize: 12
                    }
                    ShellIconButton {
                        objectName: "copyRedirect"
                        size: 26; iconSize: 13
                        icon: "settings/file_plus"
                        tooltip: "Скопировать URI"
                        onClicked: { dialog.controller.copyText(dialog.redirect); dialog.message("Redirect URI скопирован в буфер обмена", true); }
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Адрес должен быть разрешён в настройках именно этого Spotify Client ID. Если порт занят или URI не зарегистрирован, автоматической подмены адреса не будет."
                    color: dialog.mutedColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 11
                }
            }
        }
        SettingsCredentialField {
            id: ownField
            objectName: "spotifyOwnId"
            visible: dialog.ownMode
            label: "Client ID"
            hint: "Вставьте Client ID из панели Spotify"
            accent: dialog.accent
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            ShellTextButton {
                objectName: "spotifyReset"
                visible: dialog.service.canReset === true
                kind: "text"; textColor: "#FF5A5F"
                text: "Сбросить на серверный"
                onClicked: dialog.controller.requestResetSpotifyClient()
            }
            ShellTextButton { objectName: "spotifyCancel"; kind: "text"; text: "Отмена"; onClicked: dialog.close() }
            ShellTextButton {
                objectName: "spotifySave"
                fill: dialog.accent
                text: "Сохранить"
                onClicked: dialog.controller.requestSaveSpotifyClient(dialog.ownMode, dialog.preset, ownField.text)
            }
        }
    }
}

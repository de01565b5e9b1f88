import QtQuick
import QtQuick.Controls
import Sorvane

// The SoundCloud account dialog: signed out, the embedded sign-in or a pasted token or cookie line;
// signed in, the account and sign-out. Emits notice with the greeting after a sign-in.
SignInDialogFrame {
    id: dialog
    objectName: "soundCloudAuthDialog"

    readonly property alias controller: ctl
    readonly property alias field: tokenField
    readonly property color orange: "#ff5500"
    signal notice(string text)
    // The embedded page is asked for through SignInDialogs; the host opens it.

    function show() { ctl.reopen(); tokenField.text = ""; open(); }

    title: "SoundCloud аккаунт"
    iconSource: "qrc:/sorvane/icons/sign_in/person.svg"
    accent: ShellAppearance.accent
    maxWidth: 460
    onDismissed: ctl.close()

    SoundCloudAuthController {
        id: ctl
        onSucceeded: (greeting) => { dialog.close(); dialog.notice(greeting); }
    }

    // One of the two views; the positioner gives the hidden one no room.
    Column {
        width: dialog.innerWidth

        // Signed out.
        Column {
            width: dialog.innerWidth
            spacing: 14
            visible: !ctl.signedIn

            SignInText {
                width: parent.width
                muted: true
                text: "Авторизация синхронизирует ваши лайки и плейлисты с SoundCloud."
            }
            AccountButton {
                objectName: "soundCloudWebSignIn"
                width: parent.width
                accent: dialog.orange
                enabled: !ctl.loading
                text: "Войти через SoundCloud"
                onClicked: ctl.loginWithSoundCloud()
            }
            Row {
                width: parent.width
                spacing: 10
                Rectangle { width: (parent.width - orText.width - 20) / 2; height: 1; anchors.verticalCenter: parent.verticalCenter; color: Qt.rgba(1, 1, 1, 0.12) }
                SignInText { id: orText; text: "или вручную"; muted: true; font.pixelSize: 12 }
                Rectangle { width: (parent.width - orText.width - 20) / 2; height: 1; anchors.verticalCenter: parent.verticalCenter; color: Qt.rgba(1, 1, 1, 0.12) }
            }
            Rectangle {
                width: parent.width
                height: help.implicitHeight + 24
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.04)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)
                Column {
                    id: help
                    x: 14
                    y: 12
                    width: parent.width - 28
                    spacing: 6
                    SignInText { text: "Как получить oauth_token:"; font.weight: Font.DemiBold; font.pixelSize: 13 }
                    SignInText { width: parent.width; muted: true; font.pixelSize: 12; text: "1. Войдите в свой аккаунт на " + ctl.siteDomain + " в браузере." }
                    SignInText { width: parent.width; muted: true; font.pixelSize: 12; text: "2. Нажмите F12 → вкладка Application / Хранилище → Cookies." }
                    SignInText { width: parent.width; muted: true; font.pixelSize: 12; text: "3. Скопируйте значение строки \"oauth_token\" (или всю строку Cookie)." }
                    SignInText {
                        objectName: "soundCloudSignInLink"
                        text: "Открыть страницу входа SoundCloud →"
                        color: dialog.orange
                        font.pixelSize: 12
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.openSignInPage() }
                    }
                }
            }
            AccountField {
                id: tokenField
                objectName: "soundCloudTokenField"
                width: parent.width
                hint: "oauth_token или Cookie из браузера"
                iconSource: "qrc:/sorvane/icons/account/lock.svg"
                border.color: ctl.errorText !== "" ? "#ff6b6b" : (tokenField.input.activeFocus ? tokenField.accent : Qt.rgba(1, 1, 1, 0.10))
                onAccepted: ctl.submitToken(tokenField.text)
            }
            SignInText {
                objectName: "soundCloudError"
                width: parent.width
                visible: ctl.errorText !== ""
                text: ctl.errorText
                color: "#ff6b6b"
                font.pixelSize: 12
            }
            AccountButton {
                objectName: "soundCloudSubmit"
                width: parent.width
                accent: dialog.accent
                busy: ctl.loading
                enabled: !ctl.loading
                text: "Войти в аккаунт"
                onClicked: ctl.submitToken(tokenField.text)
            }
        }

        // Signed in.
        Column {
            width: dialog.innerWidth
            spacing: 16
            visible: ctl.signedIn

            Row {
                spacing: 14
                Rectangle {
                    width: 64
                    height: 64
                    radius: 32
                    clip: true
                    color: Qt.rgba(1, 1, 1, 0.08)
                    NetworkImageView {
                        anchors.fill: parent
                        radius: 32
                        visible: ctl.avatarUrl !== ""
                        source: ctl.avatarUrl
                    }
                    SvgIcon {
                        anchors.centerIn: parent
                        visible: ctl.avatarUrl === ""
                        width: 30
                        height: 30
                        source: "qrc:/sorvane/icons/sign_in/person.svg"
                        color: dialog.mutedColor
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    SignInText { objectName: "soundCloudUsername"; text: ctl.username; font.pixelSize: 17; font.weight: Font.Bold }
                    SignInText { objectName: "soundCloudFollowers"; visible: ctl.followersLine !== ""; text: ctl.followersLine; muted: true; font.pixelSize: 13 }
                }
            }
            AccountButton {
                objectName: "soundCloudLogout"
                width: parent.width
                filled: false
                text: "Выйти"
                onClicked: ctl.logout()
            }
            SignInText {
                objectName: "soundCloudStatus"
                width: parent.width
                muted: true
                font.pixelSize: 12
                text: ctl.statusLine
            }
        }
    }
}

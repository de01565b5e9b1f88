import QtQuick
import Sorvane

// The Google client of the YouTube sign-in: an own client id and secret, or the built-in client
// when both are left empty. The secret is kept in the secret store by the sign-in service.
SignInDialogFrame {
    id: dialog
    objectName: "youTubeClientDialog"
    property var controller
    title: "Настройка Google Client ID"
    iconSource: "qrc:/sorvane/icons/youtube.svg"
    accent: "#FF0000"
    function open() {
        const state = controller.youTubeClientState();
        idField.text = state.clientId;
        secretField.text = state.secret;
        visible = true;
    }
    Connections { target: dialog.controller; function onYouTubeClientSaved() { if (dialog.visible) dialog.close(); } }

    Column {
        width: dialog.innerWidth
        spacing: 14
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "По умолчанию Sorvane использует встроенный Google Desktop OAuth клиент. При желании вы можете указать свой собственный Client ID и Client Secret из Google Cloud Console (тип Desktop App)."
            color: dialog.mutedColor
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
        }
        SettingsCredentialField { id: idField; objectName: "googleClientId"; label: "Google Client ID"; hint: "Оставьте пустым для встроенного"; accent: dialog.accent }
        SettingsCredentialField { id: secretField; objectName: "googleClientSecret"; label: "Google Client Secret (опционально)"; hint: "Оставьте пустым для встроенного"; masked: true; accent: dialog.accent }
        Row {
            anchors.right: parent.right
            spacing: 8
            ShellTextButton { objectName: "youTubeClientCancel"; kind: "text"; text: "Отмена"; onClicked: dialog.close() }
            ShellTextButton { objectName: "youTubeClientSave"; fill: dialog.accent; text: "Сохранить"; onClicked: dialog.controller.requestSaveYouTubeClient(idField.text, secretField.text) }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// Manual entry of a Yandex token or the address after sign-in. A token on the clipboard fills the
// field at once. Emits finished once: true when signed in.
SignInDialogFrame {
    id: dialog
    objectName: "yandexManualTokenDialog"

    property bool result: false
    readonly property alias controller: ctl
    readonly property alias field: tokenField
    signal finished(bool signedIn)

    function show() {
        result = false;
        tokenField.text = ctl.clipboardCandidate();
        open();
        tokenField.forceActiveFocus();
    }

    title: "Ввод токена Яндекс"
    iconSource: "qrc:/sorvane/icons/sign_in/key.svg"
    maxWidth: 500
    onDismissed: { ctl.close(); tokenField.text = ""; dialog.finished(dialog.result); }

    YandexManualTokenController {
        id: ctl
        onFinished: (signedIn) => { dialog.result = signedIn; dialog.close(); }
    }

    Column {
        width: dialog.innerWidth
        spacing: 12
        SignInText {
            width: parent.width
            muted: true
            text: "Вставьте сюда OAuth-токен или полную ссылку из адресной строки после авторизации на "
                  + ctl.oauthHostName + ":"
        }
        Rectangle {
            width: parent.width
            height: Math.min(Math.max(tokenField.implicitHeight, 46), 86)
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.05)
            border.width: tokenField.activeFocus || ctl.errorText !== "" ? 1.5 : 1
            border.color: ctl.errorText !== "" ? "#ff6b6b" : (tokenField.activeFocus ? dialog.accent : Qt.rgba(1, 1, 1, 0.10))
            TextArea {
                id: tokenField
                objectName: "manualTokenField"
                anchors.left: parent.left
                anchors.right: pasteButton.left
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: TextEdit.WrapAnywhere
                color: "#f2f2f5"
                placeholderText: ctl.hint
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.38)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                background: null
                selectByMouse: true
            }
            ShellIconButton {
                id: pasteButton
                objectName: "manualPaste"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                size: 34
                radius: 10
                iconSize: 18
                icon: "sign_in/paste"
                iconColor: dialog.mutedColor
                hoverFill: Qt.rgba(1, 1, 1, 0.12)
                pressedFill: Qt.rgba(1, 1, 1, 0.18)
                tooltip: "Вставить из буфера"
                tooltipDelay: 0
                onClicked: {
                    const text = ctl.pasteFromClipboard();
                    if (text !== "") tokenField.text = text;
                }
            }
        }
        SignInText {
            objectName: "manualError"
            width: parent.width
            visible: ctl.errorText !== ""
            text: ctl.errorText
            color: "#ff6b6b"
            font.pixelSize: 12
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            AccountButton {
                objectName: "manualCancel"
                height: 40
                filled: false
                enabled: !ctl.submitting
                text: "Отмена"
                onClicked: dialog.close()
            }
            AccountButton {
                objectName: "manualSave"
                height: 40
                width: 130
                accent: dialog.accent
                busy: ctl.submitting
                enabled: !ctl.submitting
                text: "Сохранить"
                onClicked: ctl.submit(tokenField.text)
            }
        }
    }
}

import QtQuick
import Sorvane

// Sign-in by device code: asks for a code on opening, polls while open, copy and open buttons.
// Emits finished once: true when signed in, false otherwise.
SignInDialogFrame {
    id: dialog
    objectName: "yandexDeviceCodeDialog"

    property bool result: false
    readonly property alias controller: ctl
    signal finished(bool signedIn)

    function show() { result = false; open(); ctl.start(); }

    title: "Вход по коду устройства"
    maxWidth: 480
    dismissOnOutside: false
    onDismissed: { ctl.cancel(); dialog.finished(dialog.result); }

    YandexDeviceCodeController {
        id: ctl
        onFinished: (signedIn) => { dialog.result = signedIn; dialog.close(); }
    }

    Column {
        width: dialog.innerWidth
        spacing: 14

        // Loading.
        Row {
            visible: ctl.loading
            spacing: 12
            AccountSpinner { size: 20; color: dialog.accent; running: visible }
            SignInText { text: "Получение одноразового кода..."; muted: true }
        }

        // Error with a retry.
        Column {
            visible: !ctl.loading && ctl.errorText !== ""
            width: parent.width
            spacing: 12
            AccountErrorBox { objectName: "deviceError"; width: parent.width; text: ctl.errorText }
            AccountButton {
                objectName: "deviceRetry"
                width: parent.width
                accent: dialog.accent
                text: "Попробовать снова"
                onClicked: ctl.start()
            }
        }

        // The code.
        Column {
            visible: !ctl.loading && ctl.errorText === "" && ctl.userCode !== ""
            width: parent.width
            spacing: 12
            SignInText {
                width: parent.width
                text: "1. Нажмите кнопку «Открыть " + ctl.shortAddress + "» ниже или перейдите по адресу "
                      + ctl.shortAddress + " с любого устройства."
            }
            SignInText { width: parent.width; text: "2. Подтвердите вход (код вставится сам):" }
            Rectangle {
                width: parent.width
                height: 64
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.05)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.10)
                Text {
                    objectName: "deviceUserCode"
                    anchors.centerIn: parent
                    text: ctl.userCode
                    color: "#ffffff"
                    font.family: "JetBrains Mono"
                    font.pixelSize: 28
                    font.weight: Font.Bold
                    font.letterSpacing: 6
                }
                ShellIconButton {
                    objectName: "deviceCopy"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    size: 36
                    radius: 10
                    iconSize: 18
                    icon: ctl.copied ? "sign_in/check" : "sign_in/copy"
                    iconColor: ctl.copied ? "#4cd964" : dialog.mutedColor
                    hoverFill: Qt.rgba(1, 1, 1, 0.12)
                    pressedFill: Qt.rgba(1, 1, 1, 0.18)
                    tooltip: ctl.copied ? "Скопировано!" : "Скопировать код"
                    tooltipDelay: 0
                    onClicked: ctl.copyCode()
                }
            }
            AccountButton {
                objectName: "deviceOpen"
                width: parent.width
                accent: dialog.accent
                text: "Открыть " + ctl.shortAddress
                onClicked: ctl.openConfirmPage()
            }
            Row {
                spacing: 10
                AccountSpinner { size: 16; color: dialog.mutedColor; running: visible }
                SignInText { text: "Ожидание подтверждения..."; muted: true; font.pixelSize: 13 }
            }
        }

        Item {
            width: parent.width
            height: 38
            AccountButton {
                objectName: "deviceCancel"
                anchors.right: parent.right
                height: 38
                filled: false
                text: "Отмена"
                onClicked: dialog.close()
            }
        }
    }
}

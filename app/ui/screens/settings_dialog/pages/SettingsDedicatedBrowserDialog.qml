import QtQuick
import Sorvane

// The YouTube web-session sign-in in the dedicated browser window: the three steps, "Завершить
// вход" and "Отмена". It closes by itself once the service holds a cookie sign-in, and closes at
// most once, whichever of the notification, the check or the cancel comes first.
SignInDialogFrame {
    id: dialog
    objectName: "dedicatedBrowserDialog"
    property var controller
    property bool busy: false
    property string status: ""
    property bool isError: false
    property bool closing: false
    property bool launching: false
    title: "Вход в YouTube Music"
    iconSource: "qrc:/sorvane/icons/youtube.svg"
    accent: "#FF0000"
    maxWidth: 440
    dismissOnOutside: false
    signal message(string text, bool ok)

    // Starts the browser; the dialog shows only when it started.
    function begin() {
        if (launching || visible) return;
        launching = true;
        controller.requestLaunchDedicatedBrowser();
    }
    function finish(success) {
        if (closing) return;
        closing = true;
        close();
        if (success) dialog.message(controller.youTubeWebSuccessText(), true);
    }
    onOpened: { busy = false; status = ""; isError = false; closing = false; }

    Connections {
        target: dialog.controller
        function onDedicatedBrowserLaunched(ok) { dialog.launching = false; if (ok) dialog.visible = true; }
        function onChanged() { if (dialog.visible && !dialog.closing && dialog.controller.youTubeWebSignedIn()) dialog.finish(true); }
        function onDedicatedLoginChecked(ok) {
            if (!dialog.visible || dialog.closing) return;
            if (ok) { dialog.finish(true); return; }
            dialog.busy = false;
            dialog.isError = true;
            dialog.status = "Куки авторизации не найдены. Войдите в Google в открытом окне YouTube Music и нажмите «Завершить вход» снова.";
        }
        function onDedicatedBrowserClosed() { if (dialog.visible) dialog.finish(false); }
    }

    component Step: Row {
        property string number
        property string text
        spacing: 10
        width: parent ? parent.width : 300
        Rectangle {
            width: 22; height: 22; radius: 11
            color: Qt.rgba(1, 0, 0, 0.18)
            Text { anchors.centerIn: parent; text: parent.parent.number; color: "#FF4D4D"; font.family: ShellAppearance.fontFamily; font.pixelSize: 11; font.weight: Font.Bold }
        }
        Text { width: parent.width - 32; wrapMode: Text.WordWrap; text: parent.text; color: Qt.rgba(1, 1, 1, 0.8); font.family: ShellAppearance.fontFamily; font.pixelSize: 12 }
    }

    Column {
        width: dialog.innerWidth
        spacing: 12
        Text { text: "Изолированное окно • Без лимитов квоты"; color: dialog.mutedColor; font.family: ShellAppearance.fontFamily; font.pixelSize: 12 }
        Step { number: "1"; text: "В открывшемся отдельном окне нажмите «Войти» и авторизуйтесь в Google." }
        Step { number: "2"; text: "После входа закройте окно YouTube Music или нажмите кнопку «Завершить вход» ниже." }
        Step { number: "3"; text: "Сессия сохранится в Sorvane навсегда («Вошёл и забыл»). Плейлисты загрузятся без квот." }
        Rectangle {
            objectName: "dedicatedStatus"
            visible: dialog.status !== ""
            width: parent.width
            height: statusText.implicitHeight + 20
            radius: 10
            color: dialog.isError ? Qt.rgba(1, 0.3, 0.3, 0.1) : Qt.rgba(0.2, 0.83, 0.6, 0.1)
            Text {
                id: statusText
                x: 10; y: 10
                width: parent.width - 20
                wrapMode: Text.WordWrap
                text: (dialog.isError ? "⚠ " : "✓ ") + dialog.status
                color: dialog.isError ? "#FF8080" : "#34D399"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            ShellTextButton {
                objectName: "dedicatedCancel"
                kind: "text"
                enabled: !dialog.busy
                text: "Отмена"
                onClicked: { if (!dialog.closing) { dialog.busy = true; dialog.controller.requestCancelDedicatedBrowser(); } }
            }
            ShellTextButton {
                objectName: "dedicatedFinish"
                fill: "#E11D2A"
                enabled: !dialog.busy
                busy: dialog.busy
                busyIndicator: Row { spacing: 6; BusySpinner { width: 14; height: 14 } Text { text: "Проверка..."; color: "white"; font.pixelSize: 12 } }
                text: "Завершить вход"
                onClicked: {
                    dialog.busy = true;
                    dialog.isError = false;
                    dialog.status = "Проверка сессии YouTube Music...";
                    dialog.controller.requestCompleteDedicatedLogin();
                }
            }
        }
    }
}

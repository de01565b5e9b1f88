import QtQuick
import QtQuick.Controls
import Sorvane

// The service's sign-in page in the embedded browser. Emits finished once with the page's result
// (see WebSignInController), or null when closed.
SignInDialogFrame {
    id: dialog

    property int service: WebSignInController.Yandex
    property var result: null
    readonly property alias controller: ctl
    readonly property var page: pageLoader.item
    signal finished(var result)

    // False when the browser is missing and the dialog shows nothing (Yandex).
    function show() {
        result = null;
        const started = ctl.begin();
        if (!started && service === WebSignInController.Yandex) {
            dialog.finished(null);
            return false;
        }
        open();
        pageLoader.setSource(ctl.pageUrl, { controller: ctl });
        return true;
    }

    maxWidth: service === WebSignInController.Yandex ? 820 : 920
    maxHeight: service === WebSignInController.Yandex ? 660 : 680
    dismissOnOutside: service === WebSignInController.Yandex
    title: service === WebSignInController.Yandex ? "Вход в Яндекс Музыку" : "Вход через SoundCloud"
    iconSource: service === WebSignInController.Yandex ? "qrc:/sorvane/icons/sign_in/music.svg" : "qrc:/sorvane/icons/sign_in/cloud.svg"
    accent: service === WebSignInController.Yandex ? "#ffcc00" : "#ff5500"
    onDismissed: {
        ctl.cancel();
        pageLoader.source = "";
        dialog.finished(dialog.result);
    }

    headerItems: [
        Text {
            visible: dialog.service === WebSignInController.SoundCloud
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            text: "Sorvane не видит и не сохраняет пароль"
            color: dialog.mutedColor
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
        },
        AccountButton {
            objectName: "webOpenBrowser"
            visible: dialog.service === WebSignInController.Yandex
            height: 32
            filled: false
            text: "В браузере"
            onClicked: { dialog.result = "open_browser"; dialog.close(); }
        }
    ]

    WebSignInController {
        id: ctl
        service: dialog.service
        onFinished: (value) => { dialog.result = value; dialog.close(); }
    }

    Item {
        width: dialog.innerWidth
        height: dialog.height - 104

        // Error: the page is not shown again.
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width, 460)
            visible: ctl.errorText !== ""
            spacing: 14
            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 40
                source: "qrc:/sorvane/icons/sign_in/warning.svg"
                color: "#ff6b6b"
            }
            SignInText {
                objectName: "webError"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: ctl.errorText
            }
            AccountButton {
                visible: dialog.service === WebSignInController.Yandex
                anchors.horizontalCenter: parent.horizontalCenter
                accent: dialog.accent
                text: "Открыть в основном браузере"
                onClicked: { dialog.result = "open_browser"; dialog.close(); }
            }
        }
        AccountSpinner {
            anchors.centerIn: parent
            visible: ctl.errorText === "" && !ctl.ready
            size: 28
            color: dialog.accent
        }
        Rectangle {
            anchors.fill: parent
            visible: ctl.errorText === "" && ctl.ready
            radius: 12
            clip: true
            color: "#0f0f10"
            Loader {
                id: pageLoader
                anchors.fill: parent
                onStatusChanged: if (status === Loader.Error) ctl.pageFailed("встроенный браузер недоступен")
            }
            Rectangle {
                anchors.top: parent.top
                anchors.left: parent.left
                height: 2
                visible: pageLoader.item ? pageLoader.item.loading : false
                width: pageLoader.item ? parent.width * pageLoader.item.loadProgress / 100 : 0
                color: dialog.accent
            }
        }
    }
}

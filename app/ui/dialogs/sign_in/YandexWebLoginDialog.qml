import QtQuick
import Sorvane

// The Yandex sign-in page in the embedded browser: closes with the token, "open_browser" or null.
WebSignInDialog {
    objectName: "yandexWebLoginDialog"
    service: WebSignInController.Yandex
}

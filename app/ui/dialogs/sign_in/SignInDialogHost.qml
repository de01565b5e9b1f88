import QtQuick
import Sorvane

// Hosts the service sign-in dialogs for the whole window (the setup and the main screen) and answers
// SignInDialogs: the Yandex login flow, the SoundCloud account dialog and its embedded page.
Item {
    id: host
    objectName: "signInDialogHost"

    readonly property alias yandexFlow: flow
    readonly property alias methodDialog: methodDialog
    readonly property alias deviceDialog: deviceDialog
    readonly property alias manualDialog: manualDialog
    readonly property alias yandexWebDialog: yandexWeb
    readonly property alias soundCloudWebDialog: soundCloudWeb
    readonly property alias soundCloudDialog: soundCloudDialog
    property bool flowRunning: false

    // The answers to SignInDialogs' requests (the root view calls them for the request that builds
    // this host; the later ones arrive here).
    function startYandexLogin() {
        if (host.flowRunning) return;
        host.flowRunning = true;
        flow.start();
    }
    function showSoundCloudAccount() { soundCloudDialog.show(); }
    function showSoundCloudWebLogin() { soundCloudWeb.show(); }

    Connections {
        target: SignInDialogs
        function onYandexLoginRequested() { host.startYandexLogin(); }
        function onSoundCloudAccountRequested() { host.showSoundCloudAccount(); }
        function onSoundCloudWebLoginRequested() { host.showSoundCloudWebLogin(); }
    }

    YandexLoginFlow {
        id: flow
        onChooserRequested: methodDialog.show()
        onDeviceDialogRequested: deviceDialog.show()
        onWebDialogRequested: yandexWeb.show()
        onManualDialogRequested: manualDialog.show()
        onNotice: (text) => toast.show(text)
        onFinished: (signedIn) => { host.flowRunning = false; SignInDialogs.finishYandexLogin(signedIn); }
    }
    YandexLoginMethodDialog { id: methodDialog; onChosen: (key) => flow.methodChosen(key) }
    YandexDeviceCodeDialog { id: deviceDialog; onFinished: (ok) => flow.deviceFinished(ok) }
    YandexManualTokenDialog { id: manualDialog; onFinished: (ok) => flow.manualFinished(ok) }
    YandexWebLoginDialog { id: yandexWeb; onFinished: (result) => flow.webFinished(result) }
    SoundCloudWebLoginDialog { id: soundCloudWeb; onFinished: (result) => SignInDialogs.finishSoundCloudWebLogin(result) }
    AuthDialog { id: soundCloudDialog; onNotice: (text) => toast.show(text) }
    AccountToast { id: toast }
}

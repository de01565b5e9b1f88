import QtQuick
import Sorvane

// The root view: the application frame around the home view, which is the first-run setup until it
// has been completed and the main screen after.
Item {
    id: app
    objectName: "sorvaneApp"

    readonly property string title: SorvaneAppState.title
    readonly property string localeName: SorvaneAppState.localeName
    readonly property double textScale: SorvaneAppState.textScale
    readonly property bool showsMainScreen: SorvaneAppState.showsMainScreen
    // "main", "onboarding", "pending" (that screen is not part of this build) or "error".
    readonly property string homeView: home.homeView
    property color backgroundColor: "#000000"

    Component.onCompleted: SorvaneAppState.attach()

    // Interface scale × font scale over every text of the window, popups included, the heavier
    // headings and a custom font that covers only headings or only the rest.
    WindowTextStyle {
        root: app.Window.window ? app.Window.window.contentItem : app
        scale: app.textScale
        boldHeadings: FontService.boldHeadings
        headingFamily: FontService.headingFontFamily
        bodyFamily: FontService.bodyFontFamily
        keepFamily: ShellAppearance.monoFontFamily
    }

    // The backdrop colour is the window's clear colour rather than a rectangle over the whole window:
    // under a software renderer (llvmpipe) each full-window rectangle costs every frame a whole fill.
    Behavior on backgroundColor { ColorAnimation { duration: SorvaneAppState.themeAnimationMs } }
    // A home view whose backdrop lies over the whole window gives its base as `windowTint`: painted
    // over the background here, in the same clear.
    readonly property color windowTint: loader.item && loader.item.windowTint !== undefined ? loader.item.windowTint : "transparent"
    function over(under, tint) {
        const a = tint.a + under.a * (1 - tint.a);
        if (a <= 0) return Qt.rgba(0, 0, 0, 0);
        const mix = (c, u) => (c * tint.a + u * under.a * (1 - tint.a)) / a;
        return Qt.rgba(mix(tint.r, under.r), mix(tint.g, under.g), mix(tint.b, under.b), a);
    }
    Binding {
        target: app.Window.window
        when: app.Window.window !== null
        property: "color"
        value: app.over(app.backgroundColor, app.windowTint)
    }

    Item {
        id: home
        anchors.fill: parent

        readonly property string wanted: app.showsMainScreen
            ? (SorvaneAppState.mainScreenAvailable ? String(SorvaneAppState.mainScreenUrl) : "")
            : (SorvaneAppState.onboardingScreenAvailable ? String(SorvaneAppState.onboardingScreenUrl) : "")
        property string errorText: ""
        property var component: null
        property string built: "-"

        readonly property string homeView: errorText !== "" ? "error"
             : wanted === "" ? "pending"
             : app.showsMainScreen ? "main" : "onboarding"

        function rebuild() {
            if (built === wanted) return;
            built = wanted;
            errorText = "";
            loader.sourceComponent = undefined;
            component = null;
            if (wanted === "") return;
            const c = Qt.createComponent(wanted, Component.PreferSynchronous);
            if (c.status === Component.Error) {
                fail(c.errorString());
                return;
            }
            component = c;
            loader.sourceComponent = c;
        }
        function fail(text) {
            const message = text && text.length > 0 ? text : "view could not be built";
            if (message === errorText) return;
            SorvaneAppState.reportFailedView(message);
            errorText = message;
        }

        onWantedChanged: Qt.callLater(rebuild)
        property string reported: ""
        function report() {
            if (reported === homeView) return;
            reported = homeView;
            SorvaneAppState.reportHomeView(homeView);
        }
        onHomeViewChanged: report()
        Component.onCompleted: {
            rebuild();
            report();
        }

        Loader {
            id: loader
            anchors.fill: parent
            visible: home.errorText === ""
            onLoaded: {
                if (app.showsMainScreen && item && "initialIndex" in item) item.initialIndex = 0;
            }
            onStatusChanged: {
                if (status === Loader.Error) home.fail(home.component ? home.component.errorString() : "");
            }
        }

        // Built only when shown: a text measures its font as it is made, hidden or not.
        Loader {
            anchors.fill: parent
            anchors.margins: 16
            active: home.errorText !== ""
            sourceComponent: SorvaneErrorView {
                errorText: home.errorText
            }
        }

        // Until the first-run setup and the main screen are part of the build.
        Loader {
            anchors.centerIn: parent
            active: home.homeView === "pending"
            sourceComponent: Column {
                spacing: 12
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Sorvane"
                    color: "#f2f2f7"
                    font.pixelSize: 48
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 14
                    text: app.showsMainScreen
                        ? ShellLanguage.pick("Главный экран ещё не готов", "The main screen is not ready yet")
                        : ShellLanguage.pick("Первоначальная настройка ещё не готова", "The first-run setup is not ready yet")
                }
            }
        }
    }

    // The service sign-in dialogs serve the setup and the main screen alike. Built at the first
    // request (not with the window): that request is answered here, the later ones by the host.
    Loader {
        id: signInDialogs
        anchors.fill: parent
        active: false
        source: ShellMetrics.viewUrl("SignInDialogHost")
        function host() {
            if (active) return null;
            active = true;
            return item;
        }
    }
    Connections {
        target: SignInDialogs
        function onYandexLoginRequested() {
            const host = signInDialogs.host();
            if (host) host.startYandexLogin();
        }
        function onSoundCloudAccountRequested() {
            const host = signInDialogs.host();
            if (host) host.showSoundCloudAccount();
        }
        function onSoundCloudWebLoginRequested() {
            const host = signInDialogs.host();
            if (host) host.showSoundCloudWebLogin();
        }
    }
}

import QtQuick
import QtWebEngine

// The service's own sign-in page inside the dialog. Every permission the page asks for is refused;
// pop-ups (a second sign-in step) open in the same view.
WebEngineView {
    id: view

    // The dialog's controller: profile, first address, and where addresses and loads are reported.
    property var controller

    backgroundColor: "#0f0f10"
    settings.javascriptCanOpenWindows: true
    settings.focusOnNavigationEnabled: true

    onUrlChanged: controller.addressChanged(url.toString())
    onLoadingChanged: (info) => {
        if (info.status === WebEngineLoadingInfo.LoadSucceededStatus)
            controller.navigationCompleted();
    }
    onFeaturePermissionRequested: (origin, feature) => view.grantFeaturePermission(origin, feature, false)
    onFileSystemAccessRequested: (request) => request.reject()
    onRegisterProtocolHandlerRequested: (request) => request.reject()
    onNewWindowRequested: (request) => request.openIn(view)
    onContextMenuRequested: (request) => { request.accepted = true; }
    // The shared profile has to be in place before the first navigation.
    Component.onCompleted: {
        view.profile = controller.profile;
        view.url = controller.startUrl;
    }
}

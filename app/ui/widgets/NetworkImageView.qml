import QtQuick
import Sorvane

// A picture from a network address (through the disk cache, with per-request headers) or a local
// file, with a placeholder while it loads and a fallback when it fails.
Item {
    id: view

    property string source
    property var headers: ({})
    property int fillMode: Image.PreserveAspectCrop
    property real radius: 0
    property Component placeholder: null
    property Component errorFallback: null
    // Keep the rounding layer, once a picture has shown, while an ancestor hides the view or the
    // next picture loads (a card kept for reuse and given a new track): otherwise each hide, show
    // and new address drops and rebuilds the layer and its effect.
    property bool holdsRounding: false
    readonly property int status: image.status === Image.Error ? NetworkImageLoader.Error : loader.status
    // No picture to show yet: the address is being fetched or the picture decoded.
    readonly property bool loading: loader.status === NetworkImageLoader.Loading
                                    || (loader.status === NetworkImageLoader.Ready && image.status !== Image.Ready && image.status !== Image.Error)

    NetworkImageLoader {
        id: loader
        source: view.source
        headers: view.headers
    }

    Image {
        id: image
        anchors.fill: parent
        readonly property bool shown: loader.status === NetworkImageLoader.Ready && status === Image.Ready
        property bool hasShown: false
        onShownChanged: if (shown) hasShown = true
        visible: shown
        // The software scene graph draws no mask: there the picture is cut to its corners once, at
        // the size it shows, and kept in the image cache.
        readonly property bool roundsItself: view.radius > 0 && SceneEffects.software
        source: roundsItself ? SceneEffects.roundedSource(loader.localUrl, view.radius * Screen.devicePixelRatio, view.fillMode)
                             : loader.localUrl
        fillMode: roundsItself ? Image.Stretch : view.fillMode
        asynchronous: true
        cache: true
        smooth: true
        mipmap: true
        // Decoded at the size it is shown (both sides, so a cropped picture still covers the view):
        // each picture is held twice, decoded and as a texture, and twice the width was four times
        // the pixels on a screen without scaling.
        sourceSize.width: Math.max(1, view.width) * Screen.devicePixelRatio
        sourceSize.height: Math.max(1, view.height) * Screen.devicePixelRatio
        onStatusChanged: if (status === Image.Error) loader.markFailed()
        // Rounded through a layer only once there is a picture to show: a card is built without
        // one, and a picture that never arrives never costs one.
        layer.enabled: view.radius > 0 && !SceneEffects.software
                       && (view.holdsRounding ? hasShown : visible)
        layer.effect: layer.enabled ? roundMask.load() : null
    }

    // The rounding's mask effect; its type loads with the first rounded picture shown.
    LazyComponent {
        id: roundMask
        viewName: "RoundedImageMask"
    }

    Loader {
        anchors.fill: parent
        active: view.placeholder !== null && view.loading
        sourceComponent: view.placeholder
    }
    Loader {
        anchors.fill: parent
        active: view.errorFallback !== null && (view.status === NetworkImageLoader.Error || loader.status === NetworkImageLoader.Null)
        sourceComponent: view.errorFallback
    }
}

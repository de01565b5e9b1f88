import QtQuick
import Sorvane

// One page of the main screen in its preview mode, as the theme preview renderer draws it off screen:
// on the theme's background, at a playback position the renderer moves.
Rectangle {
    id: root
    property var previewTheme: null
    property var previewTrack: null
    property int tabIndex: 3
    property bool showLyrics: false
    property real positionMs: 0
    property string pageKey: ""

    width: 960
    height: 540
    color: previewTheme ? previewTheme.backgroundColor : "#080809"

    readonly property QtObject position: QtObject { property real value: root.positionMs }

    Loader {
        objectName: root.pageKey
        anchors.fill: parent
        Component.onCompleted: setSource(ShellMetrics.viewUrl("MainScreen"), {
            initialIndex: root.tabIndex,
            previewTheme: root.previewTheme,
            previewTrack: root.previewTrack,
            previewPosition: root.position,
            initialShowLyrics: root.showLyrics
        })
    }
}

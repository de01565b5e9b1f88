import QtQuick
import Sorvane

// The mini player at the bottom of the main screen and the playlist pages: artwork, title, like,
// download, menu, transport, seek bar and volume in the wide layout (800 px and wider); artwork,
// title, like, download, menu, play/pause and next in the narrow one. Nothing while no track is
// loaded. It follows the player only through PlayerChrome (never the position); the position reaches
// only the views inside a PlaybackProgressBuilder.
Item {
    id: bar
    objectName: "playerBar"

    // The expand button and a tap on the panel; the page that places the bar answers them (a tap
    // only while tapEnabled).
    signal expandRequested()
    signal tapped()
    property bool tapEnabled: true
    // The layout width; the window's when placed in one.
    property real layoutWidth: width
    readonly property bool wide: ShellMetrics.isWideWidth(layoutWidth)
    readonly property bool vinyl: PlayerUiSettings.isVinyl
    readonly property string sliderStyle: PlayerUiSettings.sliderStyle
    readonly property bool capsule: PlayerBarServices.progressControlKind(sliderStyle) === "capsule"
    readonly property real panelHeight: wide ? (vinyl ? 82 : 76) : 64
    readonly property alias chrome: chrome
    readonly property var track: chrome.hasTrack ? chrome.track : null

    implicitHeight: chrome.hasTrack && body.item ? body.item.implicitHeight : 0
    implicitWidth: chrome.hasTrack ? 800 : 0
    visible: chrome.hasTrack

    PlayerChrome {
        id: chrome
        player: PlayerBarServices.player
    }
    TrackLikeState {
        id: likes
        trackId: chrome.trackId
    }
    readonly property alias likes: likes
    function showSnack(message) { snack.show(message); }

    function seekFraction(progress, fraction) { progress.seekFraction(fraction); }

    // The panel is built with the first track and kept from then on: with none it shows nothing,
    // and its progress line, swipe surface and glass would be made for the screen's first frame.
    // Latched by handlers: a binding on its own loaded state is changed by the load it starts (a
    // binding loop).
    Loader {
        id: body
        width: bar.width
        visible: chrome.hasTrack
        active: false
        readonly property bool wanted: chrome.hasTrack
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        sourceComponent: Column {
            width: bar.width

            // The room's banner shows only over a track.
            Loader {
                width: parent.width
                readonly property url view: ShellMetrics.viewUrl("JamStatusOverlay")
                active: chrome.hasTrack && view.toString() !== ""
                source: view
            }

            PlaybackProgressBuilder {
                id: narrowProgress
                objectName: "narrowProgressLine"
                visible: !bar.wide
                width: parent.width
                height: 2
                Rectangle {
                    width: narrowProgress.width
                    height: 2
                    color: Qt.rgba(1, 1, 1, 0.06)
                    Rectangle {
                        objectName: "narrowProgressFill"
                        width: PlayerBarServices.snapToPixels(narrowProgress.progress.progress, parent.width * Screen.devicePixelRatio) * parent.width
                        height: parent.height
                        color: ShellAppearance.theme.effectiveButtonColor
                    }
                }
            }

            SwipeablePlayerBarContent {
                id: swipe
                objectName: "swipeSurface"
                width: parent.width
                height: bar.panelHeight
                tapEnabled: bar.tapEnabled
                onTapped: bar.tapped()
                onSwipeLeft: chrome.next()
                onSwipeRight: chrome.previous()

                GlassPanel {
                    anchors.fill: parent
                    color: "#0B0B0E"
                    glassColor: Qt.rgba(0.04, 0.04, 0.05, 0.72)
                    blur: 30
                    radius: 0

                    // A hairline over the top edge separates the bar from the page.
                    Rectangle {
                        anchors.top: parent.top
                        width: parent.width
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.06)
                    }

                    // The row by layout, loaded with the first track: named here in a Component, it and
                    // its twenty-odd types would load with every screen that places the bar, before
                    // that screen's first frame, while the bar shows nothing.
                    Loader {
                        objectName: "playerBarRow"
                        anchors.fill: parent
                        anchors.leftMargin: bar.wide ? 16 : 12
                        anchors.rightMargin: bar.wide ? 16 : 10
                        readonly property url row: chrome.hasTrack
                            ? ShellMetrics.viewUrl(bar.wide ? "PlayerBarWideRow" : "PlayerBarNarrowRow") : ""
                        onRowChanged: setSource(row, { bar: bar })
                        Component.onCompleted: setSource(row, { bar: bar })
                    }
                }
            }
        }
    }

    // A short floating confirmation above the bar.
    Rectangle {
        id: snack
        objectName: "playerBarSnack"
        property string text
        function show(message) {
            text = message;
            opacity = 1;
            snackTimer.restart();
        }
        anchors.horizontalCenter: parent.horizontalCenter
        y: -height - 12
        width: snackText.implicitWidth + 32
        height: 38
        radius: 10
        color: "#24242B"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 160 } }
        Text {
            id: snackText
            anchors.centerIn: parent
            text: snack.text
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
        }
        Timer {
            id: snackTimer
            interval: 2000
            onTriggered: snack.opacity = 0
        }
    }
}

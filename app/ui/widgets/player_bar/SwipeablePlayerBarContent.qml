import QtQuick
import QtQuick.Window
import Sorvane

// Makes the bar's panel a swipe surface: it follows a horizontal drag, and a release past 40 px or
// faster than 260 px/s slides it out, runs the action and slides it back in from the other edge. A
// tap anywhere that no control takes runs `tapped`.
Item {
    id: root

    default property alias content: panel.data
    readonly property alias controller: swipe
    property bool tapEnabled: true
    signal tapped()
    signal swipeLeft()
    signal swipeRight()

    clip: true

    SwipeController {
        id: swipe
        windowWidth: root.Window.window ? root.Window.window.width : 0
        onTapped: if (root.tapEnabled) root.tapped()
        onSwipedLeft: root.swipeLeft()
        onSwipedRight: root.swipeRight()
    }

    // Under the controls: taps on the panel's empty parts.
    MouseArea {
        anchors.fill: parent
        cursorShape: root.tapEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: swipe.tap()
    }

    Item {
        id: panel
        width: root.width
        height: root.height
        x: swipe.offset
    }

    DragHandler {
        id: drag
        target: null
        yAxis.enabled: false
        property real lastX: 0
        property var samples: []
        onActiveChanged: {
            if (active) {
                lastX = 0;
                samples = [{ t: Date.now(), x: 0 }];
                swipe.dragStart();
            } else {
                swipe.dragEnd(velocity());
            }
        }
        onTranslationChanged: {
            if (!active) return;
            const dx = translation.x - lastX;
            lastX = translation.x;
            const now = Date.now();
            samples.push({ t: now, x: translation.x });
            while (samples.length > 2 && now - samples[0].t > 100) samples.shift();
            swipe.dragUpdate(dx);
        }
        // Pixels per second over the last 100 ms of the drag.
        function velocity() {
            if (samples.length < 2) return 0;
            const first = samples[0];
            const last = samples[samples.length - 1];
            const dt = (last.t - first.t) / 1000;
            if (dt <= 0) return 0;
            if (Date.now() - last.t > 100) return 0;
            return (last.x - first.x) / dt;
        }
    }
}

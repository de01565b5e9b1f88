import QtQuick
import Sorvane

// Lets a vertical mouse wheel scroll a horizontal row. At the row's end the wheel is left to the
// enclosing vertical list.
Item {
    id: wrapper

    // The horizontal Flickable or ListView this wraps.
    property Flickable controller: null
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    NumberAnimation {
        id: scroll
        target: wrapper.controller
        property: "contentX"
        duration: 140
        easing.type: Easing.OutCubic
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            const f = wrapper.controller;
            if (!f) { wheel.accepted = false; return; }
            // Scroll deltas in pixels, positive towards the end, as a wheel turned towards the user.
            const dy = wheel.pixelDelta.y !== 0 ? -wheel.pixelDelta.y : -wheel.angleDelta.y * 100 / 120;
            const dx = wheel.pixelDelta.x !== 0 ? -wheel.pixelDelta.x : -wheel.angleDelta.x * 100 / 120;
            const minX = f.originX;
            const maxX = f.originX + Math.max(0, f.contentWidth - f.width);
            const current = f.contentX;
            const target = ShellMetrics.wheelScrollTarget(current, minX, maxX, dy, dx);
            if (target === undefined || target === null) { wheel.accepted = false; return; }
            wheel.accepted = true;
            scroll.stop();
            scroll.from = f.contentX;
            scroll.to = target;
            scroll.start();
        }
    }
}

import QtQuick

// The pointer of a seek slider: a press becomes a tap (on the press once the pointer rests, or at
// release) or, once it moves sideways past a few pixels, a horizontal drag. The slider keeps the
// drag; the bar's swipe never takes it over.
MouseArea {
    id: area

    property real slop: 4
    property bool _pressed: false
    property bool _dragging: false
    property bool _tapped: false
    property real _pressX: 0

    signal tapDown(real x)
    signal dragStart(real x)
    signal dragUpdate(real x)
    signal dragEnd()
    signal dragCancel()
    signal hoverMoved(real x)

    hoverEnabled: true
    preventStealing: true
    cursorShape: Qt.PointingHandCursor

    Timer {
        id: restTimer
        interval: 100
        onTriggered: {
            if (area._pressed && !area._dragging && !area._tapped) {
                area._tapped = true;
                area.tapDown(area._pressX);
            }
        }
    }

    onPressed: (mouse) => {
        _pressed = true;
        _dragging = false;
        _tapped = false;
        _pressX = mouse.x;
        restTimer.restart();
    }
    onPositionChanged: (mouse) => {
        if (!_pressed) {
            hoverMoved(mouse.x);
            return;
        }
        hoverMoved(mouse.x);
        if (!_dragging && Math.abs(mouse.x - _pressX) > slop) {
            _dragging = true;
            restTimer.stop();
            dragStart(mouse.x);
        }
        if (_dragging) dragUpdate(mouse.x);
    }
    onReleased: (mouse) => {
        restTimer.stop();
        const wasDragging = _dragging;
        _pressed = false;
        _dragging = false;
        if (wasDragging) dragEnd();
        else if (!_tapped) tapDown(_pressX);
    }
    onCanceled: {
        restTimer.stop();
        const wasDragging = _dragging;
        _pressed = false;
        _dragging = false;
        if (wasDragging) dragCancel();
    }
}

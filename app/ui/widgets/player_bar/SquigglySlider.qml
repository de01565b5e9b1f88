import QtQuick
import Sorvane

// The wave seek bar: the played part waves while music plays and flattens into a line when paused.
Item {
    id: slider

    property real value: 0
    property bool isPlaying: false
    property color activeColor: "white"
    property color inactiveColor: Qt.rgba(1, 1, 1, 0.16)
    property color thumbColor: "white"
    property real sliderHeight: 20
    property real amplitude: 2.2
    property real wavelength: 18
    signal seek(real fraction)

    readonly property alias gesture: gesture
    readonly property alias wave: wave
    // 0..1, one turn per 2.2 s while playing.
    readonly property real phaseValue: phaseClock.value
    property real amplitudeValue: 0

    implicitHeight: sliderHeight
    implicitWidth: 200

    SeekGesture {
        id: gesture
        kind: SeekGesture.Wave
        onSeekRequested: (fraction) => slider.seek(fraction)
    }

    // The phase: one turn per 2.2 s, stepped by one pixel of wave travel (a wavelength a turn), and
    // only while the wave moves on screen (playing, or flattening after a pause, in a shown window).
    PacedClock {
        id: phaseClock
        period: 2200
        steps: Math.max(1, Math.round(slider.wavelength))
        running: slider.phaseRunning && slider.visible && slider.windowShown
    }
    property bool phaseRunning: false
    readonly property bool windowShown: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    readonly property alias phaseClock: phaseClock
    // While the wave moves the window redraws at its steps; the bar's other position views follow
    // those steps (stepped) instead of costing a frame of their own in between.
    readonly property bool pacing: phaseClock.running
    signal stepped()
    Connections {
        target: phaseClock
        function onValueChanged() { slider.stepped(); }
    }

    NumberAnimation {
        id: amplitudeAnim
        target: slider
        property: "amplitudeValue"
        duration: 450
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.2, 0.0, 0.0, 1.0, 1.0, 1.0]
        onFinished: if (!slider.isPlaying) slider.phaseRunning = false
    }
    onIsPlayingChanged: {
        amplitudeAnim.stop();
        amplitudeAnim.to = isPlaying ? 1 : 0;
        if (isPlaying) phaseRunning = true;
        amplitudeAnim.start();
    }
    Component.onCompleted: {
        amplitudeValue = isPlaying ? 1 : 0;
        phaseRunning = isPlaying;
    }

    SquigglyWave {
        id: wave
        anchors.fill: parent
        // Whole device pixels: a position update that moves nothing on screen redraws nothing.
        progress: PlayerBarServices.snapToPixels(gesture.shown(slider.value), slider.width * Screen.devicePixelRatio)
        phase: slider.phaseValue * 2 * Math.PI
        amplitude: slider.amplitude * slider.amplitudeValue
        activeColor: slider.activeColor
        inactiveColor: slider.inactiveColor
        thumbColor: slider.thumbColor
        // While it moves it may draw in a child window of its own, so that its steps cost the window
        // no frame.
        moving: phaseClock.running
    }

    SeekPointerArea {
        anchors.fill: parent
        onTapDown: (x) => gesture.tapDown(x, slider.width)
        onDragStart: (x) => gesture.dragStart(x, slider.width)
        onDragUpdate: (x) => gesture.dragUpdate(x, slider.width)
        onDragEnd: gesture.dragEnd()
        onDragCancel: gesture.dragCancel()
    }
}

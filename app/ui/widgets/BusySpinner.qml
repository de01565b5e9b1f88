import QtQuick
import Sorvane

// A busy spinner that needs no Controls: the Fusion busy indicator's look, size and motion (a ring
// turning once a second, fading in and out with running) from QtQuick alone. A page that shows one
// on its first frame would otherwise load the Controls modules and their style for it.
Item {
    id: spinner
    property bool running: true
    property alias color: ring.color

    implicitWidth: 40
    implicitHeight: 40

    BusyRing {
        id: ring
        // The indicator's padding.
        x: 6
        y: 6
        width: Math.max(0, spinner.width - 12)
        height: Math.max(0, spinner.height - 12)
        implicitWidth: 28
        implicitHeight: 28
        running: spinner.running
        opacity: spinner.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 250 } }

        RotationAnimator on rotation {
            running: spinner.visible && spinner.running
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}

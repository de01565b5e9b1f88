import QtQuick
import Sorvane

// What every button and chip of the shell shares: the pointer (press, hover, hand cursor), the keyboard
// (a Tab stop; Space, Return and Enter activate it), the focus ring and the lazy tooltip. Each button
// draws its own face over it and reads `hovered`/`pressed`.
Item {
    id: button

    property string tooltip
    property int tooltipDelay: 300
    // Whether the tooltip is up; a button whose pointer area goes off (while busy) may show it on its own
    // hover instead.
    property bool tooltipShown: tooltip !== "" && hovered
    // Off: the pointer and the keys do nothing (busy), while the button still looks enabled.
    property bool activatable: true
    // The pointer area; a button whose face is smaller than its box narrows it to the face.
    readonly property alias pointerArea: mouse
    // The focus ring wraps this item, `focusRingGap` outside it, its corners `focusRingRadius` + the gap.
    property Item focusRingTarget: button
    property real focusRingGap: 2
    property real focusRingRadius: 0
    readonly property bool hovered: mouse.containsMouse
    readonly property bool pressed: mouse.pressed
    signal clicked()

    activeFocusOnTab: enabled
    Keys.onSpacePressed: if (activatable) button.clicked()
    Keys.onReturnPressed: if (activatable) button.clicked()
    Keys.onEnterPressed: if (activatable) button.clicked()

    Rectangle {
        z: 1
        anchors.fill: button.focusRingTarget
        anchors.margins: -button.focusRingGap
        radius: button.focusRingRadius + button.focusRingGap
        color: "transparent"
        border.width: 2
        border.color: ShellAppearance.accent
        visible: button.activeFocus
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.activatable
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    LazyToolTip {
        shown: button.tooltipShown
        delay: button.tooltipDelay
        text: button.tooltip
    }
}

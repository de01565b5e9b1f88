import QtQuick
import Sorvane

// The shell's one icon button. Each place sets its own box, shape and tints; hover, press, focus ring,
// disabled look and tooltip are the same everywhere.
ShellButtonBase {
    id: button

    // An icon name under `iconFolder` ("close", "library/folder_plus") or a full source.
    property string icon
    property string iconFolder: "qrc:/sorvane/icons/"
    // A toggle's selected state shows `activeIcon` in `selectedIconColor`.
    property string activeIcon: icon
    // A short bold text drawn in place of the glyph.
    property string label
    property bool selected: false
    readonly property string shownIcon: selected ? activeIcon : icon
    property real size: 32
    property real iconSize: 17
    // Corner radius of the fill; a negative value makes it round.
    property real radius: -1
    // A positive value draws the fill as a centred disc of this radius instead of filling the box.
    property real splashRadius: -1
    property color iconColor: ShellAppearance.theme.onSurface
    property color hoverIconColor: iconColor
    property color selectedIconColor: hoverIconColor
    property color fillColor: "transparent"
    property color hoverFill: Qt.rgba(1, 1, 1, 0.08)
    property color pressedFill: Qt.rgba(1, 1, 1, 0.14)
    property color borderColor: "transparent"
    property color hoverBorderColor: borderColor
    property real borderWidth: 0
    property real pressedScale: 0.92
    property int fillAnimation: 120

    implicitWidth: size
    implicitHeight: size
    opacity: enabled ? 1 : 0.45
    focusRingTarget: fill
    focusRingRadius: fill.radius

    Rectangle {
        id: fill
        readonly property bool disc: button.splashRadius > 0
        anchors.centerIn: parent
        width: disc ? Math.min(button.splashRadius * 2, Math.max(button.width, button.height)) : button.width
        height: disc ? width : button.height
        radius: disc || button.radius < 0 ? Math.min(width, height) / 2 : button.radius
        color: button.pressed ? button.pressedFill : button.hovered ? button.hoverFill : button.fillColor
        border.width: button.borderWidth
        border.color: button.hovered ? button.hoverBorderColor : button.borderColor
        Behavior on color { ColorAnimation { duration: button.fillAnimation } }
    }

    SvgIcon {
        id: glyph
        anchors.centerIn: parent
        visible: button.label === ""
        width: button.iconSize
        height: button.iconSize
        source: button.shownIcon === "" || button.shownIcon.indexOf(":") >= 0 || button.shownIcon.charAt(0) === "/"
                ? button.shownIcon : button.iconFolder + button.shownIcon + ".svg"
        color: button.selected ? button.selectedIconColor : button.hovered ? button.hoverIconColor : button.iconColor
        Behavior on color { ColorAnimation { duration: button.fillAnimation } }
        scale: button.pressed ? button.pressedScale : 1
        Behavior on scale { NumberAnimation { duration: 90 } }
    }
    // Built only for a labelled button: a text measures its font as it is made, hidden or not.
    Loader {
        anchors.centerIn: parent
        active: button.label !== ""
        sourceComponent: Text {
            text: button.label
            color: glyph.color
            scale: glyph.scale
            font.family: ShellAppearance.fontFamily
            font.weight: Font.Bold
            font.pixelSize: button.iconSize
        }
    }
}

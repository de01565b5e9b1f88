import QtQuick
import Sorvane

// The shell's one text button: "filled" (the accent or a given fill), "outlined" or "text" (flat). Each place
// sets its own height, padding, radius and type; hover, press, focus ring, disabled and busy looks are shared.
ShellButtonBase {
    id: button

    property string text
    // Icons before and after the text: a name under `iconFolder` or a full source.
    property string leadingIcon
    property string trailingIcon
    property string iconFolder: "qrc:/sorvane/icons/"
    property real iconSize: 16
    property real spacing: 8
    property string kind: "filled"
    property color fill: ShellAppearance.accent
    property color fillText: ShellAppearance.luminance(fill) > 0.55 ? "#101014" : "#ffffff"
    property color textColor: kind === "outlined" ? ShellAppearance.theme.onSurface : Qt.rgba(1, 1, 1, 0.72)
    // The flat kinds' resting fill and outline.
    property color idleFill: "transparent"
    property color hoverFill: Qt.rgba(1, 1, 1, kind === "outlined" ? 0.06 : 0.07)
    property color pressedFill: Qt.rgba(1, 1, 1, 0.12)
    property color outline: Qt.rgba(1, 1, 1, button.hovered ? 0.34 : 0.2)
    property string fontFamily: ShellAppearance.fontFamily
    property real fontSize: 13
    property int fontWeight: Font.DemiBold
    property real horizontalPadding: 14
    property real radius: 10
    property real minHeight: 36
    property bool busy: false
    // While busy, the label makes way for whatever the place puts in `busyIndicator` (dimmed if empty).
    property alias busyIndicator: busySlot.data
    // Drawn before the leading icon (a service badge, for one).
    property alias leadingItem: leadSlot.data
    property bool showLeadingItem: true
    readonly property bool usable: enabled && !busy
    readonly property color contentColor: kind === "filled" ? fillText : textColor

    function iconSource(icon) {
        return icon === "" || icon.indexOf(":") >= 0 || icon.charAt(0) === "/" ? icon : iconFolder + icon + ".svg"
    }

    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: Math.max(minHeight, row.implicitHeight + 12)
    opacity: enabled || busy ? 1 : 0.5
    activatable: !busy
    focusRingGap: 3
    focusRingRadius: radius

    Rectangle {
        id: background
        anchors.fill: parent
        radius: button.radius
        color: button.kind === "filled"
               ? (button.pressed ? Qt.darker(button.fill, 1.15) : button.fill)
               : (button.pressed ? button.pressedFill : button.hovered ? button.hoverFill : button.idleFill)
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: button.outline
        // Lightening cannot show on a white fill; fading does on any.
        opacity: button.kind === "filled" && button.hovered && !button.pressed ? 0.9 : 1
        Behavior on color { ColorAnimation { duration: 150 } }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: button.spacing
        visible: !button.busy || busySlot.children.length === 0
        opacity: button.busy ? 0.55 : 1
        Item {
            id: leadSlot
            visible: button.showLeadingItem && children.length > 0
            width: childrenRect.width
            height: childrenRect.height
            anchors.verticalCenter: parent.verticalCenter
        }
        SvgIcon {
            visible: button.leadingIcon !== ""
            width: button.iconSize
            height: button.iconSize
            source: button.iconSource(button.leadingIcon)
            color: button.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: label
            text: button.text
            color: button.contentColor
            font.family: button.fontFamily
            font.pixelSize: button.fontSize
            font.weight: button.fontWeight
            anchors.verticalCenter: parent.verticalCenter
        }
        SvgIcon {
            visible: button.trailingIcon !== ""
            width: button.iconSize
            height: button.iconSize
            source: button.iconSource(button.trailingIcon)
            color: button.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Item {
        id: busySlot
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
        visible: button.busy
    }
}

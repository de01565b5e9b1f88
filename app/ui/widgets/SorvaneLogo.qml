import QtQuick
import Sorvane

// The product logo as a square picture, optionally with a glow and a dark frame on light surfaces.
Item {
    id: logo

    property real size: 26
    property var borderRadius: undefined
    property bool glow: false
    // undefined: decided by the surroundings.
    property var framed: undefined
    // The icon colour of the surroundings, when the caller knows it.
    property var ambientIconColor: undefined

    readonly property real cornerRadius: borderRadius !== undefined ? borderRadius : 0.22 * size
    readonly property bool isFramed: {
        if (framed !== undefined && framed !== null) return framed;
        if (ambientIconColor !== undefined && ambientIconColor !== null)
            if (ShellAppearance.luminance(ambientIconColor) < 0.5) return true;
        if (ShellAppearance.hasBackgroundService) return ShellAppearance.isBackdropBright;
        return false;
    }

    width: size
    height: size

    LazyGlow {
        anchors.fill: box
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        shown: logo.glow
        glowRadius: 0.45 * logo.size
        spread: 0.05
        cornerRadius: logo.cornerRadius + glowRadius
        color: logo.isFramed ? Qt.rgba(0, 0, 0, 0.18) : Qt.rgba(0x3f / 255, 0xad / 255, 0x55 / 255, 0.35)
    }

    Rectangle {
        id: box
        anchors.fill: parent
        radius: logo.cornerRadius
        color: logo.isFramed ? "#141418" : "transparent"
        border.width: logo.isFramed ? 0.8 : 0
        border.color: Qt.rgba(0, 0, 0, 0.12)

        SvgIcon {
            anchors.fill: parent
            source: "qrc:/sorvane/icons/sorv_logo.svg"
            radius: logo.cornerRadius
        }
    }
}

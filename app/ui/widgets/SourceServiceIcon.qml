import QtQuick
import Sorvane

// The badge of the service a track, playlist or artist comes from. `source` is a TrackSource value.
Item {
    id: badge

    property int source: 0
    property real size: 16
    // The icon colour of the surroundings, when the caller knows it (a dark one means light surroundings).
    property var ambientIconColor: undefined

    // TrackSource members in declaration order.
    readonly property int soundCloud: 0
    readonly property int yandex: 1
    readonly property int spotify: 2
    readonly property int hitmo: 3
    readonly property int radio: 4
    readonly property int local: 5
    readonly property int youtube: 6
    readonly property int sorvane: 7
    readonly property int sorvySound: 8
    readonly property int vk: 9

    readonly property bool light: {
        if (ambientIconColor !== undefined && ambientIconColor !== null)
            if (ShellAppearance.luminance(ambientIconColor) < 0.5) return true;
        if (ShellAppearance.hasBackgroundService) return ShellAppearance.isBackdropBright;
        return false;
    }
    readonly property real boxWidth: source === youtube ? 1.25 * size : source === soundCloud ? 1.05 * size
                                     : (source === radio || source === vk) ? 0 : size

    width: boxWidth
    height: (source === radio || source === vk) ? 0 : size
    visible: width > 0

    // One plate and one picture, set for the service: a badge is made for every card and row, so it
    // builds only what its own service draws (the glow only where it shows).
    readonly property bool round: source === local || source === spotify
    Rectangle {
        id: plate
        anchors.fill: parent
        visible: badge.source === badge.local || badge.source === badge.spotify || badge.source === badge.yandex
                 || ((badge.source === badge.sorvane || badge.source === badge.sorvySound) && badge.light)
        radius: badge.round ? width / 2 : 0.22 * badge.size
        color: badge.source === badge.local ? (badge.light ? "#455A64" : "#607D8B")
                                            : !badge.light ? "transparent"
                                            : badge.source === badge.sorvane || badge.source === badge.sorvySound ? "#141418" : "#141416"
        border.width: !badge.light ? 0 : badge.source === badge.sorvane || badge.source === badge.sorvySound ? 0.8 : 0.5
        border.color: Qt.rgba(0, 0, 0, 0.12)
    }

    LazyGlow {
        anchors.fill: icon
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        shown: badge.source === badge.youtube && badge.light
        keepBuilt: false
        glowRadius: 2
        color: Qt.rgba(0, 0, 0, 0.12)
        cornerRadius: 0.2 * badge.size + 2
    }

    SvgIcon {
        id: icon
        readonly property bool centred: badge.source === badge.local
        readonly property real inset: !badge.light ? 0 : badge.source === badge.spotify ? 0.08 * badge.size
                                                      : badge.source === badge.yandex ? 0.12 * badge.size : 0
        anchors.fill: centred ? undefined : parent
        anchors.margins: inset
        anchors.centerIn: centred ? parent : undefined
        width: 0.58 * badge.size
        height: width
        visible: source !== ""
        source: {
            switch (badge.source) {
            case badge.local: return "qrc:/sorvane/icons/folder.svg";
            case badge.hitmo: return "qrc:/sorvane/icons/hitmo.svg";
            case badge.youtube: return "qrc:/sorvane/icons/youtube.svg";
            case badge.sorvane:
            case badge.sorvySound: return "qrc:/sorvane/icons/sorv_logo.svg";
            case badge.spotify: return "qrc:/sorvane/icons/spotify.svg";
            case badge.soundCloud: return "qrc:/sorvane/icons/soundcloud.svg";
            case badge.yandex: return "qrc:/sorvane/icons/yandex-music.svg";
            }
            return "";
        }
        color: badge.source === badge.local ? "white" : badge.source === badge.soundCloud ? "#FF5500" : undefined
        radius: badge.source === badge.hitmo ? 0.2 * badge.size
              : badge.source === badge.youtube ? (badge.light ? 0.2 * badge.size : 0)
              : badge.source === badge.sorvane || badge.source === badge.sorvySound ? 0.22 * badge.size : 0
    }
}

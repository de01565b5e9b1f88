import QtQuick
import Qt5Compat.GraphicalEffects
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

    // Local files: a grey-blue circle with a folder.
    Rectangle {
        visible: badge.source === badge.local
        anchors.fill: parent
        radius: width / 2
        color: badge.light ? "#455A64" : "#607D8B"
        border.width: badge.light ? 0.5 : 0
        border.color: Qt.rgba(0, 0, 0, 0.12)
        SvgIcon {
            anchors.centerIn: parent
            width: 0.58 * badge.size
            height: width
            source: "qrc:/sorvane/icons/folder.svg"
            color: "white"
        }
    }

    SvgIcon {
        visible: badge.source === badge.hitmo
        anchors.fill: parent
        source: "qrc:/sorvane/icons/hitmo.svg"
        radius: 0.2 * badge.size
    }

    Item {
        visible: badge.source === badge.youtube
        anchors.fill: parent
        RectangularGlow {
            visible: badge.light
            anchors.fill: yt
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            glowRadius: 2
            color: Qt.rgba(0, 0, 0, 0.12)
            cornerRadius: 0.2 * badge.size + 2
        }
        SvgIcon {
            id: yt
            anchors.fill: parent
            source: "qrc:/sorvane/icons/youtube.svg"
            radius: badge.light ? 0.2 * badge.size : 0
        }
    }

    SorvaneLogo {
        visible: badge.source === badge.sorvane || badge.source === badge.sorvySound
        size: badge.size
        borderRadius: 0.22 * badge.size
        glow: false
        framed: badge.light
    }

    Rectangle {
        visible: badge.source === badge.spotify
        anchors.fill: parent
        radius: width / 2
        color: badge.light ? "#141416" : "transparent"
        border.width: badge.light ? 0.5 : 0
        border.color: Qt.rgba(0, 0, 0, 0.12)
        SvgIcon {
            anchors.fill: parent
            anchors.margins: badge.light ? 0.08 * badge.size : 0
            source: "qrc:/sorvane/icons/spotify.svg"
        }
    }

    SvgIcon {
        visible: badge.source === badge.soundCloud
        anchors.fill: parent
        source: "qrc:/sorvane/icons/soundcloud.svg"
        color: "#FF5500"
    }

    Rectangle {
        visible: badge.source === badge.yandex
        anchors.fill: parent
        radius: 0.22 * badge.size
        color: badge.light ? "#141416" : "transparent"
        border.width: badge.light ? 0.5 : 0
        border.color: Qt.rgba(0, 0, 0, 0.12)
        SvgIcon {
            anchors.fill: parent
            anchors.margins: badge.light ? 0.12 * badge.size : 0
            source: "qrc:/sorvane/icons/yandex-music.svg"
        }
    }
}

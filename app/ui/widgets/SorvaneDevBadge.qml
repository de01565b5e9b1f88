import QtQuick
import Sorvane

// A small "DEV" pill next to the names of the product's own developers; empty for everyone else.
Item {
    id: badge

    property var username: undefined
    property var displayName: undefined
    property real size: 14
    readonly property bool isDev: {
        ShellAppearance.developerHandles;
        return ShellAppearance.isDev(username === undefined ? null : username,
                                     displayName === undefined ? null : displayName);
    }

    implicitWidth: isDev ? pill.width : 0
    implicitHeight: isDev ? pill.height : 0
    width: implicitWidth
    height: implicitHeight
    visible: isDev

    ShellShadow {
        anchors.fill: pill
        shadowSource: pill
        cornerRadius: pill.radius
        radius: 6
        samples: 13
        color: Qt.rgba(0x63 / 255, 0x66 / 255, 0xf1 / 255, 0.35)
    }

    Rectangle {
        id: pill
        width: content.implicitWidth + 12
        height: content.implicitHeight + 4
        radius: 8
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#6366f1" }
            GradientStop { position: 1; color: "#ec4899" }
        }
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 3
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: badge.size
                height: badge.size
                source: "qrc:/sorvane/icons/verified.svg"
                color: "#ffffff"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "DEV"
                color: "#ffffff"
                font.family: ShellAppearance.fontFamily
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.5
                font.pixelSize: Math.max(1, Math.round(0.72 * badge.size))
            }
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
        }
        ShellToolTip {
            visible: mouse.containsMouse
            text: ShellLanguage.pick("Разработчик Sorvane", "Sorvane Core Developer")
        }
    }
}

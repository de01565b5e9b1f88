import QtQuick
import QtQuick.Controls
import Sorvane

// What a room's player does: green "playing", amber buffering with a spinner, grey paused.
Rectangle {
    id: pill
    property string state_: ""
    property string bufferingText: "Буферизация"
    readonly property bool playing: state_ === "playing"
    readonly property bool buffering: state_ === "buffering"
    readonly property color tint: playing ? "#4ade80" : buffering ? "#fbbf24" : "#9ca3af"
    implicitWidth: row.implicitWidth + 14
    implicitHeight: 22
    radius: 11
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AccountSpinner {
            visible: pill.buffering
            size: 11
            anchors.verticalCenter: parent.verticalCenter
            color: pill.tint
        }
        SvgIcon {
            visible: !pill.buffering
            width: 11
            height: 11
            anchors.verticalCenter: parent.verticalCenter
            source: pill.playing ? "qrc:/sorvane/icons/player/play.svg" : "qrc:/sorvane/icons/player/pause.svg"
            color: pill.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.playing ? "Играет" : pill.buffering ? pill.bufferingText : "Пауза"
            color: pill.tint
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
}

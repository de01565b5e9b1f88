import QtQuick
import QtQuick.Controls
import Sorvane

// The playlist page's floating note: plain, with a small spinner (a publish under way), on red (a
// failure) or on green (a publish that worked).
Item {
    id: host
    anchors.fill: parent

    property string text
    property int tone: PlaylistPageController.Info
    readonly property bool shown: bar.opacity > 0

    function show(message, durationMs, kind) {
        host.text = message;
        host.tone = kind === undefined ? PlaylistPageController.Info : kind;
        hide.interval = durationMs > 0 ? durationMs : 2500;
        hide.restart();
        bar.opacity = 1;
    }

    Timer { id: hide; onTriggered: bar.opacity = 0 }

    Rectangle {
        id: bar
        objectName: "playlistSnackBar"
        property alias text: label.text
        readonly property int tone: host.tone
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        width: Math.min(row.implicitWidth + 36, host.width - 48)
        height: label.implicitHeight + 24
        radius: 10
        color: host.tone === PlaylistPageController.Error ? "#D23A3E"
               : host.tone === PlaylistPageController.Success ? "#10B981" : "#26262c"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 10
            AccountSpinner {
                anchors.verticalCenter: parent.verticalCenter
                visible: host.tone === PlaylistPageController.Progress
                size: 16
                color: "white"
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, host.width - 110)
                text: host.text
                color: "white"
                elide: Text.ElideRight
                font.pixelSize: 13
                font.family: ShellAppearance.fontFamily
            }
        }
    }
}

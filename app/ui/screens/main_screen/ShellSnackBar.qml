import QtQuick
import Sorvane

// The shell's floating answer at the foot of the main screen ("not built yet" and other short notes).
Item {
    id: host
    anchors.fill: parent

    property string text
    // Where it floats above the host's foot; the main screen lifts it over the player bar.
    property real bottomMargin: 96
    readonly property bool shown: bar.opacity > 0

    function show(message, durationMs) {
        host.text = message;
        hide.interval = durationMs > 0 ? durationMs : 2500;
        hide.restart();
        bar.opacity = 1;
    }

    Timer { id: hide; onTriggered: bar.opacity = 0 }

    Rectangle {
        id: bar
        objectName: "shellSnackBar"
        property alias text: label.text
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: host.bottomMargin
        width: Math.min(label.implicitWidth + 36, host.width - 48)
        height: label.implicitHeight + 24
        radius: 10
        color: "#26262c"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Text {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width - 84)
            text: host.text
            color: "white"
            elide: Text.ElideRight
            font.pixelSize: 13
            font.family: ShellAppearance.fontFamily
        }
    }
}

import QtQuick
import Sorvane

// The artist page's floating notices: its own actions and those of its track rows. A new notice
// replaces the one on screen.
Item {
    id: host
    anchors.fill: parent

    property string text
    readonly property bool shown: bar.opacity > 0

    function show(text, durationMs) {
        host.text = text;
        hide.interval = durationMs;
        hide.restart();
        bar.opacity = 1;
    }
    Connections {
        target: TrackViews
        function onSnackBar(text, durationMs, replace) { host.show(text, durationMs); }
    }
    Timer { id: hide; onTriggered: bar.opacity = 0 }

    Rectangle {
        id: bar
        objectName: "artistSnackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(label.implicitWidth + 32, host.width - 48)
        height: label.implicitHeight + 24
        radius: 10
        color: "#26262c"
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Text {
            id: label
            objectName: "artistSnackText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width - 80)
            text: host.text
            color: "white"
            elide: Text.ElideRight
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 14
        }
    }
}

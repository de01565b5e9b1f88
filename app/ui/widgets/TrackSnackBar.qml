import QtQuick
import Sorvane

// The floating snack bar of the track views' actions.
Item {
    id: host
    anchors.fill: parent

    property string text
    Connections {
        target: TrackViews
        function onSnackBar(text, durationMs, replace) {
            host.text = text;
            hide.interval = durationMs;
            hide.restart();
            bar.opacity = 1;
        }
    }
    Timer { id: hide; onTriggered: bar.opacity = 0 }

    Rectangle {
        id: bar
        objectName: "snackBar"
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
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width - 80)
            text: host.text
            color: "white"
            elide: Text.ElideRight
            font.pixelSize: 13
            font.family: ShellAppearance.fontFamily
        }
    }
}

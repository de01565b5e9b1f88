import QtQuick
import Sorvane

// The home screen's notices: floating ones over the page, and the docked one along its foot.
Item {
    id: host
    anchors.fill: parent

    property string text
    property bool floating: true

    function show(message, durationMs, isFloating) {
        host.text = message;
        host.floating = isFloating !== false;
        hide.interval = durationMs;
        hide.restart();
        bar.opacity = 1;
    }
    Timer { id: hide; onTriggered: bar.opacity = 0 }

    Rectangle {
        id: bar
        objectName: "homeNotice"
        property alias text: label.text
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: host.floating ? 24 : 0
        width: host.floating ? Math.min(label.implicitWidth + 36, host.width - 48) : host.width
        height: label.implicitHeight + 26
        radius: host.floating ? 10 : 0
        color: "#26262c"
        border.width: host.floating ? 1 : 0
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

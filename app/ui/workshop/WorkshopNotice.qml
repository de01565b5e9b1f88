import QtQuick
import Sorvane

// The catalogue's floating message at the bottom of the window; failures on red.
Rectangle {
    id: note
    objectName: "workshopNotice"
    property alias text: label.text
    property bool failure: false
    function show(message, isFailure) {
        text = message;
        failure = isFailure === true;
        opacity = 1;
        hide.restart();
    }
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 24
    width: Math.min(label.implicitWidth + 40, parent ? parent.width - 48 : 600)
    height: label.implicitHeight + 22
    radius: 12
    z: 100
    opacity: 0
    visible: opacity > 0
    color: failure ? "#c62839" : "#26262c"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)
    Behavior on opacity { NumberAnimation { duration: 160 } }
    Timer { id: hide; interval: 4000; onTriggered: note.opacity = 0 }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, note.width - 40)
        color: "white"
        wrapMode: Text.WordWrap
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 13
    }
}

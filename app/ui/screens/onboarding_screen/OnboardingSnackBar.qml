import QtQuick

// A floating snack bar near the bottom of the setup; a newer message replaces the shown one.
Rectangle {
    id: bar

    property string fontFamily: ""

    function show(message, durationMs) {
        label.text = message;
        hideTimer.interval = durationMs > 0 ? durationMs : 2000;
        hideTimer.restart();
        bar.shown = true;
    }

    property bool shown: false
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180 } }

    width: Math.min(parent.width - 48, label.implicitWidth + 40)
    height: label.implicitHeight + 24
    radius: 12
    color: "#1C1C21"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)

    Text {
        id: label
        objectName: "snackText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.parent ? bar.parent.width - 88 : implicitWidth)
        color: "white"
        font.family: bar.fontFamily
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }

    Timer {
        id: hideTimer
        onTriggered: bar.shown = false
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The floating confirmation of the account dialogs, shown for 2 s at the foot of the window.
Popup {
    id: toast

    property string message
    function show(text) {
        message = text;
        open();
        timer.restart();
    }

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    // Above the player bar, never over its buttons.
    y: parent ? parent.height - height - Math.max(40, ShellMetrics.bottomControlsHeight + 16) : 0
    padding: 0
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160 } }
    background: Rectangle {
        radius: 14
        color: "#202027"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    contentItem: Text {
        objectName: "accountToast"
        leftPadding: 18
        rightPadding: 18
        topPadding: 12
        bottomPadding: 12
        text: toast.message
        color: "#f2f2f5"
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    Timer {
        id: timer
        interval: 2000
        onTriggered: toast.close()
    }
}

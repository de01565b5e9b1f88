import QtQuick
import QtQuick.Controls
import Sorvane

// The floating message of the playlist dialogs (and the theme creator): dark, at the foot of the window,
// with a green check or a red cross; 2.5 s unless told otherwise. A failure may be drawn on `failureFill`.
Popup {
    id: notice

    property string message
    property bool ok: true
    property color failureFill: "#1b1b21"
    function show(text, success, durationMs) {
        message = text;
        ok = success !== false;
        timer.interval = durationMs > 0 ? durationMs : 2500;
        open();
        timer.restart();
    }

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 40 : 0
    width: Math.min(implicitWidth, parent ? parent.width - 40 : implicitWidth)
    padding: 0
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160 } }
    background: Rectangle {
        radius: 14
        color: notice.ok ? "#1b1b21" : notice.failureFill
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    contentItem: Row {
        leftPadding: 14
        rightPadding: 18
        topPadding: 12
        bottomPadding: 12
        spacing: 10
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            source: notice.ok ? "qrc:/sorvane/icons/cloud_playlists/check_circle.svg"
                              : "qrc:/sorvane/icons/cloud_playlists/cross_circle.svg"
            color: notice.ok ? "#4ade80" : (Qt.colorEqual(notice.failureFill, "#1b1b21") ? "#f87171" : "white")
        }
        Text {
            objectName: "playlistNoticeText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, (notice.parent ? notice.parent.width - 40 : 600) - 60)
            text: notice.message
            wrapMode: Text.WordWrap
            color: "#f2f2f5"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
    Timer {
        id: timer
        onTriggered: notice.close()
    }
}

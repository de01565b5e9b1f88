import QtQuick
import QtQuick.Controls
import Sorvane

// The framed window of the service sign-in dialogs: header with an icon, the title, optional header
// items and the close button, then the dialog's content. Its texts use the interface font.
Popup {
    id: frame

    property string title
    property string iconSource: "qrc:/sorvane/icons/sign_in/music.svg"
    property color accent: "#ffcc00"
    property real maxWidth: 480
    property real maxHeight: 0
    property bool dismissOnOutside: true
    default property alias content: body.data
    property alias headerItems: headerSlot.data
    readonly property color textColor: "#f2f2f5"
    readonly property color mutedColor: Qt.rgba(1, 1, 1, 0.58)
    readonly property real innerWidth: width - 48
    // The close button (and Escape or a tap outside, where allowed) asks for this.
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(maxWidth, parent ? parent.width - 32 : maxWidth)
    height: maxHeight > 0 ? Math.min(maxHeight, parent ? parent.height - 32 : maxHeight) : implicitHeight
    padding: 0
    modal: true
    focus: true
    closePolicy: dismissOnOutside ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.CloseOnEscape
    onClosed: frame.dismissed()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.65) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 200; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 140 } }
    background: Rectangle {
        radius: 22
        color: Qt.rgba(0.07, 0.07, 0.09, 0.98)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.09)
    }

    contentItem: Column {
        id: column
        padding: 24
        spacing: 16

        Item {
            width: frame.innerWidth
            height: 40
            Rectangle {
                id: badge
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38
                radius: 12
                color: Qt.rgba(frame.accent.r, frame.accent.g, frame.accent.b, 0.16)
                SvgIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    source: frame.iconSource
                    color: frame.accent
                }
            }
            Text {
                anchors.left: badge.right
                anchors.leftMargin: 12
                anchors.right: headerSlot.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: frame.title
                elide: Text.ElideRight
                color: frame.textColor
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            Row {
                id: headerSlot
                anchors.right: closeButton.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
            }
            ShellIconButton {
                id: closeButton
                objectName: "signInClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 32
                iconSize: 16
                icon: "sign_in/close"
                iconColor: frame.mutedColor
                hoverFill: Qt.rgba(1, 1, 1, 0.12)
                pressedFill: Qt.rgba(1, 1, 1, 0.18)
                onClicked: frame.close()
            }
        }

        // A positioner, so the content's height follows what is shown (childrenRect never shrinks).
        Column {
            id: body
            width: frame.innerWidth
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// A question with Cancel and a red confirming button; only the latter answers `confirmed`.
Popup {
    id: dialog
    objectName: "libraryConfirmDialog"

    property string title
    property string text
    property string confirmText
    signal confirmed()

    function ask() { open(); }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, parent ? parent.width - 48 : 400)
    modal: true
    dim: true
    padding: 22
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle {
        color: "#18181D"
        radius: 16
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    contentItem: Column {
        spacing: 14
        Text {
            width: parent.width
            text: dialog.title
            wrapMode: Text.WordWrap
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
            color: "white"
        }
        Text {
            width: parent.width
            text: dialog.text
            wrapMode: Text.WordWrap
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            LibraryPill {
                objectName: "confirmCancel"
                label: ShellLanguage.pick("Отмена", "Cancel")
                onTapped: dialog.close()
            }
            Rectangle {
                objectName: "confirmAccept"
                width: acceptText.implicitWidth + 28
                height: 34
                radius: 10
                color: acceptArea.containsMouse ? "#E0484C" : "#D23A3E"
                Text {
                    id: acceptText
                    anchors.centerIn: parent
                    text: dialog.confirmText
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: "white"
                }
                MouseArea {
                    id: acceptArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: { dialog.close(); dialog.confirmed(); }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// A labelled text field of the creator's metadata; `lines` above 1 allows line breaks.
Column {
    id: field
    property string label
    property int lines: 1
    property alias text: input.text
    property alias input: input
    spacing: 6

    Text {
        text: field.label
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Rectangle {
        width: parent.width
        height: field.lines > 1 ? 20 * field.lines + 20 : 40
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: input.activeFocus ? 1.5 : 1
        border.color: input.activeFocus ? ShellAppearance.accent : Qt.rgba(1, 1, 1, 0.1)
        TextEdit {
            id: input
            anchors.fill: parent
            anchors.margins: 10
            verticalAlignment: field.lines > 1 ? TextEdit.AlignTop : TextEdit.AlignVCenter
            wrapMode: field.lines > 1 ? TextEdit.Wrap : TextEdit.NoWrap
            clip: true
            color: "white"
            selectionColor: ShellAppearance.accent
            selectedTextColor: "black"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            selectByMouse: true
            Keys.onReturnPressed: (event) => { event.accepted = field.lines <= 1; }
            Keys.onEnterPressed: (event) => { event.accepted = field.lines <= 1; }
        }
    }
}

import QtQuick
import Sorvane

// A card of the storage page: its glyph, title and figure line, and its buttons at the right
// (given as children).
Rectangle {
    id: card
    property string icon
    property string title
    property string line
    property int lineCount: 1
    default property alias actions: buttons.data
    // Narrow, the buttons go under the texts.
    readonly property bool stacked: width < 560

    width: parent ? parent.width : 400
    implicitHeight: stacked ? texts.implicitHeight + (buttons.naturalWidth > 0 ? buttons.implicitHeight + 10 : 0) + 28
                            : Math.max(texts.implicitHeight, buttons.implicitHeight) + 28
    radius: 12
    color: "#17171B"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)

    Rectangle {
        id: iconBox
        x: 14
        y: card.stacked ? 14 : (parent.height - height) / 2
        width: 36
        height: 36
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.06)
        SettingsIcon { anchors.centerIn: parent; name: card.icon; size: 18; color: Qt.rgba(1, 1, 1, 0.8) }
    }
    Column {
        id: texts
        anchors.left: iconBox.right
        anchors.leftMargin: 12
        anchors.right: card.stacked ? parent.right : buttons.left
        anchors.rightMargin: card.stacked ? 14 : 12
        y: card.stacked ? 14 : (parent.height - implicitHeight) / 2
        spacing: 3
        Text {
            width: parent.width
            text: card.title
            wrapMode: Text.WordWrap
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            objectName: card.objectName !== "" ? card.objectName + "Line" : ""
            width: parent.width
            text: card.line
            wrapMode: Text.WrapAnywhere
            maximumLineCount: card.lineCount
            elide: Text.ElideRight
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
    }
    Flow {
        id: buttons
        // The buttons side by side, whatever the flow's own width.
        readonly property real naturalWidth: {
            let w = 0, n = 0;
            for (let i = 0; i < children.length; ++i)
                if (children[i].visible) { w += children[i].implicitWidth; ++n; }
            return w + Math.max(0, n - 1) * spacing;
        }
        x: card.stacked ? texts.x : parent.width - 14 - width
        y: card.stacked ? texts.y + texts.implicitHeight + 10 : (parent.height - implicitHeight) / 2
        width: card.stacked ? parent.width - texts.x - 14 : naturalWidth
        spacing: 8
    }
}

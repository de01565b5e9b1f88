import QtQuick
import Sorvane

// Round colour swatches in a wrapping row; the selected one carries a check mark and a stronger
// border (dark on a light swatch), and may glow in its own colour.
Flow {
    id: flow
    property var swatches: []
    property bool glow: false
    property string swatchPrefix: ""
    property real swatchSize: 28
    signal picked(int index)
    width: parent ? parent.width : implicitWidth
    spacing: 9

    Repeater {
        model: flow.swatches
        Rectangle {
            objectName: flow.swatchPrefix + index
            property bool selected: modelData.selected
            Accessible.name: modelData.name
            Accessible.role: Accessible.Button
            width: flow.swatchSize
            height: flow.swatchSize
            radius: flow.swatchSize / 2
            color: modelData.color
            border.width: selected ? 2.5 : 1
            border.color: selected ? (modelData.light ? "#111111" : "white") : Qt.rgba(1, 1, 1, 0.15)
            Behavior on border.width { NumberAnimation { duration: 160 } }
            Rectangle {
                visible: flow.glow && parent.selected
                anchors.centerIn: parent
                z: -1
                width: flow.swatchSize + 10
                height: flow.swatchSize + 10
                radius: width / 2
                color: Qt.rgba(parent.color.r, parent.color.g, parent.color.b, 0.3)
            }
            SettingsIcon {
                anchors.centerIn: parent
                visible: parent.selected
                name: "check"
                size: 14
                color: modelData.light ? "#111111" : "white"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: flow.picked(index)
            }
        }
    }
}

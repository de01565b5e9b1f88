import QtQuick
import Sorvane

// A source filter chip: the service's badge (none for "all"), its name and count.
ShellButtonBase {
    id: chip
    objectName: "libraryChip"

    property bool selected: false
    property string label
    property int source: -1
    signal tapped()

    implicitWidth: pill.width
    implicitHeight: 30
    pointerArea.anchors.fill: pill
    focusRingTarget: pill
    focusRingRadius: pill.radius
    onClicked: chip.tapped()

    Rectangle {
        id: pill
        width: content.implicitWidth + 24
        height: 30
        radius: 16
        color: Qt.rgba(1, 1, 1, chip.selected ? 0.16 : 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, chip.selected ? 0.40 : 0.08)
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            SourceServiceIcon {
                visible: chip.source >= 0
                anchors.verticalCenter: parent.verticalCenter
                source: Math.max(chip.source, 0)
                size: 13
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                font.weight: chip.selected ? Font.DemiBold : Font.Normal
                color: chip.selected ? "white" : Qt.rgba(1, 1, 1, 0.55)
            }
        }
    }
}

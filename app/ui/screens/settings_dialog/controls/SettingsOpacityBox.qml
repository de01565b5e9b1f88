import QtQuick
import QtQuick.Controls
import Sorvane

// A box with a line naming a value and its percentage, over a stepped slider.
Rectangle {
    id: box
    property string label
    property real from: 0
    property real to: 1
    property real stepSize: 0.05
    property real value: 0
    signal moved(real value)
    width: parent ? parent.width : implicitWidth
    height: 14 + line.height + 4 + slider.height + 10
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.03)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.07)
    Item {
        id: line
        x: 14
        y: 12
        width: parent.width - 28
        height: name.implicitHeight
        Text {
            id: name
            text: box.label
            color: Qt.rgba(1, 1, 1, 0.85)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Text {
            objectName: box.objectName !== "" ? box.objectName + "Percent" : ""
            anchors.right: parent.right
            text: Math.round(box.value * 100) + "%"
            color: ShellAppearance.accent
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            font.weight: Font.Bold
        }
    }
    Slider {
        id: slider
        objectName: box.objectName !== "" ? box.objectName + "Slider" : ""
        x: 8
        y: line.y + line.height + 4
        width: parent.width - 16
        height: 24
        from: box.from
        to: box.to
        stepSize: box.stepSize
        snapMode: Slider.SnapAlways
        value: SettingsRules.sliderPosition(box.value, box.from, box.to)
        onMoved: box.moved(slider.value)
        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.12)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: ShellAppearance.accent
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 14
            height: 14
            radius: 7
            color: ShellAppearance.accent
        }
    }
}

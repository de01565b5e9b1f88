import QtQuick
import QtQuick.Controls
import Sorvane

// A label over a slider whose track is a painted gradient bar; the slider draws only a white thumb.
Item {
    id: control
    property string label
    property var stops: []
    property real from: 0
    property real to: 1
    property real value: 0
    signal moved(real value)
    width: parent ? parent.width : implicitWidth
    implicitHeight: labelText.implicitHeight + 6 + 24

    Text {
        id: labelText
        text: control.label
        color: Qt.rgba(1, 1, 1, 0.8)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    Slider {
        id: slider
        objectName: control.objectName !== "" ? control.objectName + "Slider" : ""
        y: labelText.implicitHeight + 6
        width: parent.width
        height: 24
        from: control.from
        to: control.to
        value: SettingsRules.sliderPosition(control.value, control.from, control.to)
        onMoved: control.moved(slider.value)
        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 10
            radius: 5
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.12)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: control.stops[0] || "black" }
                GradientStop { position: control.stops.length > 3 ? 1 / 6 : 0.5; color: control.stops[1] || "black" }
                GradientStop { position: control.stops.length > 3 ? 2 / 6 : 1; color: control.stops[2] || "black" }
                GradientStop { position: control.stops.length > 3 ? 3 / 6 : 1; color: control.stops[3] || control.stops[2] || "black" }
                GradientStop { position: control.stops.length > 3 ? 4 / 6 : 1; color: control.stops[4] || control.stops[2] || "black" }
                GradientStop { position: control.stops.length > 3 ? 5 / 6 : 1; color: control.stops[5] || control.stops[2] || "black" }
                GradientStop { position: 1; color: control.stops[control.stops.length - 1] || "black" }
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 16
            height: 16
            radius: 8
            color: "white"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.3)
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The sheets' horizontal slider: a thin track filled in the accent colour with a white round thumb.
Slider {
    id: slider
    property color fillColor: ShellAppearance.accent
    implicitHeight: 28
    background: Rectangle {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: slider.availableWidth
        height: 4
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.12)
        Rectangle { width: slider.visualPosition * parent.width; height: parent.height; radius: 2; color: slider.fillColor }
    }
    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 16
        height: 16
        radius: 8
        color: "white"
        scale: slider.pressed ? 1.15 : 1
        Behavior on scale { NumberAnimation { duration: 90 } }
    }
}

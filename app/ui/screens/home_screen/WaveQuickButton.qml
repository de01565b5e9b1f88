import QtQuick
import Sorvane

// The wave-form button at the end of the home search field.
ShellIconButton {
    id: button
    objectName: "quickWaveButton"
    property WaveBannerController controller
    readonly property bool on: controller !== null && controller.waveOn

    width: 32
    height: 32
    size: 32
    iconSize: 20
    icon: "browse/waveform"
    iconColor: on ? "#1DB954" : Qt.rgba(1, 1, 1, 0.55)
    tooltip: controller ? controller.quickTooltip : ""
    tooltipDelay: 0
    onClicked: controller.tapQuick()
}

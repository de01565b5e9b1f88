import QtQuick
import QtQuick.Controls
import Sorvane

// The wave-form button at the end of the home search field.
Item {
    id: button
    objectName: "quickWaveButton"
    property WaveBannerController controller
    readonly property bool on: controller !== null && controller.waveOn

    width: 32
    height: 32

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
    }
    SvgIcon {
        anchors.centerIn: parent
        width: 20
        height: 20
        source: "qrc:/sorvane/icons/browse/waveform.svg"
        color: button.on ? "#1DB954" : Qt.rgba(1, 1, 1, 0.55)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.controller.tapQuick()
    }
    ShellToolTip {
        visible: area.containsMouse
        text: button.controller ? button.controller.quickTooltip : ""
    }
}

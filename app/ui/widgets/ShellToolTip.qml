import QtQuick
import QtQuick.Controls
import Sorvane

// The shell's dark tooltip.
ToolTip {
    id: tip

    padding: 0
    topPadding: 6
    bottomPadding: 6
    leftPadding: 10
    rightPadding: 10
    margins: 6
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90 } }

    contentItem: Text {
        text: tip.text
        color: "#ededf2"
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 12
        font.weight: Font.Medium
    }
    background: Rectangle {
        color: "#1a1a20"
        radius: 8
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)
    }
}

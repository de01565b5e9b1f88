import QtQuick

// The root of every screen. It fills the runner's window.
Rectangle {
    id: root
    color: "#0b0b10"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sorvane"
            color: "#f2f2f7"
            font.pixelSize: 48
            font.weight: Font.DemiBold
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96; height: 4; radius: 2
            color: "#8b5cf6"
        }
    }
}

import QtQuick
import Sorvane

// The phone's dot-matrix panel, animated: an equaliser of 21 bars or the marquee, one step every
// 90 ms while it is shown. It follows nothing but its own state.
Rectangle {
    id: panel
    objectName: "glyphDotMatrix"
    property var host
    readonly property alias controller: matrix
    readonly property color red: "#D71921"
    height: col.implicitHeight + 28
    radius: 14
    color: "#070707"
    border.width: 1
    border.color: Qt.rgba(0.84, 0.1, 0.13, 0.35)

    DotMatrixController { id: matrix }
    Timer {
        interval: matrix.tickMs
        repeat: true
        running: panel.visible
        onTriggered: matrix.tick()
    }

    component Pill: ShellButtonBase {
        id: pill
        property int index
        property string label
        readonly property bool selected: matrix.mode === index
        width: pillText.implicitWidth + 18
        height: 22
        focusRingRadius: face.radius
        onClicked: matrix.mode = pill.index
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 11
            color: pill.selected ? panel.red : Qt.rgba(1, 1, 1, 0.06)
        }
        Text {
            id: pillText
            anchors.centerIn: parent
            text: pill.label
            color: pill.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }

    Column {
        id: col
        x: 14; y: 14
        width: parent.width - 28
        spacing: 12
        Item {
            width: parent.width
            height: 22
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7
                Rectangle { width: 7; height: 7; radius: 3.5; color: panel.red; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "NOTHING (R) DOT MATRIX 2.0"
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.family: "monospace"
                    font.pixelSize: 11
                    font.letterSpacing: 0.6
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 6
                Pill { objectName: "dotMatrixMode0"; index: 0; label: "Эквалайзер" }
                Pill { objectName: "dotMatrixMode1"; index: 1; label: "Marquee" }
            }
        }
        Rectangle {
            width: parent.width
            height: grid.height + 24
            radius: 10
            color: "black"
            Grid {
                id: grid
                anchors.centerIn: parent
                columns: 21
                rowSpacing: 4
                columnSpacing: 4
                readonly property real dot: Math.max(6, Math.min(14, (col.width - 24 - 20 * 4) / 21))
                Repeater {
                    model: matrix.dots
                    Rectangle {
                        width: grid.dot
                        height: grid.dot
                        radius: grid.dot / 2
                        color: modelData ? panel.red : Qt.rgba(1, 1, 1, 0.04)
                        Rectangle {
                            visible: modelData
                            anchors.centerIn: parent
                            width: parent.width + 4; height: width; radius: width / 2
                            color: Qt.rgba(0.84, 0.1, 0.13, 0.25)
                            z: -1
                        }
                    }
                }
            }
        }
        Text {
            objectName: "dotMatrixCaption"
            text: matrix.mode === 1 ? "Бегущая строка • Скорость 90ms • N-Type шрифт" : "21 полоса визуализатора • 7 градаций высоты"
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
        Rectangle {
            objectName: "dotMatrixTest"
            width: parent.width
            height: 36
            radius: 10
            color: panel.red
            Row {
                anchors.centerIn: parent
                spacing: 7
                SettingsIcon { name: "bolt"; size: 14; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Тест на устройстве"
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: { const m = matrix.testOnDevice(); if (panel.host) panel.host.showMessage(m, true); }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The small sort pill of a chip row and its menu; `options` are [{id, label}].
Item {
    id: button
    objectName: "librarySortButton"

    property var options: []
    property string current
    signal selected(string id)

    readonly property string currentLabel: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].id === current) return options[i].label;
        return options.length > 0 ? options[0].label : "";
    }

    implicitWidth: face.width
    implicitHeight: 30

    Rectangle {
        id: face
        width: row.implicitWidth + 22
        height: 30
        radius: 15
        color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.08 : 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                source: "qrc:/sorvane/icons/library/sort.svg"
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.currentLabel
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.75)
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: menu.popup(face, 0, face.height + 4)
        }
        ShellToolTip {
            visible: area.containsMouse && !menu.visible
            text: ShellLanguage.isEn ? "Sort order" : "Порядок и сортировка"
            delay: 500
        }
    }

    Menu {
        id: menu
        background: Rectangle {
            implicitWidth: 220
            color: "#16161B"
            radius: 12
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
        Repeater {
            model: button.options
            MenuItem {
                required property var modelData
                readonly property bool isCurrent: modelData.id === button.current
                height: 38
                contentItem: Row {
                    spacing: 10
                    SvgIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        source: isCurrent ? "qrc:/sorvane/icons/library/check.svg" : "qrc:/sorvane/icons/library/sort.svg"
                        color: isCurrent ? "#2ED970" : Qt.rgba(1, 1, 1, 0.35)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 13
                        font.weight: isCurrent ? Font.Bold : Font.Medium
                        color: isCurrent ? "#2ED970" : "white"
                    }
                }
                background: Rectangle { color: parent.highlighted ? Qt.rgba(1, 1, 1, 0.06) : "transparent"; radius: 8 }
                onTriggered: button.selected(modelData.id)
            }
        }
    }
}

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

    ShellTextButton {
        id: face
        kind: "outlined"
        minHeight: 30
        radius: 15
        horizontalPadding: 11
        spacing: 6
        leadingIcon: "library/sort"
        iconSize: 13
        text: button.currentLabel
        fontSize: 12
        fontWeight: Font.Normal
        textColor: Qt.rgba(1, 1, 1, 0.75)
        idleFill: Qt.rgba(1, 1, 1, 0.04)
        hoverFill: Qt.rgba(1, 1, 1, 0.08)
        pressedFill: Qt.rgba(1, 1, 1, 0.12)
        outline: Qt.rgba(1, 1, 1, 0.08)
        onClicked: menu.popup(face, 0, face.height + 4)
        ShellToolTip {
            visible: face.hovered && !menu.visible
            text: ShellLanguage.pick("Порядок и сортировка", "Sort order")
            delay: 500
        }
    }

    Menu {
        id: menu
        margins: 8  // stays inside the window, whatever the button's place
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

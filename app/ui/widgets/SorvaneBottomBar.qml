import QtQuick
import Sorvane

// The narrow layout's bottom navigation.
Rectangle {
    id: bar

    property int currentIndex: 0
    signal select(int index)
    // The system's bottom inset; the bar stays above it.
    property real bottomInset: 0

    height: 52 + bottomInset
    color: "#0c0c0e"

    readonly property var items: [
        { en: "Home", ru: "Главная", icon: "home", solid: "home_fill" },
        { en: "Search", ru: "Поиск", icon: "search", solid: "search" },
        { en: "Library", ru: "Медиатека", icon: "library", solid: "library_fill" },
        { en: "Player", ru: "Плеер", icon: "player", solid: "player_fill" }
    ]

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: "#18181d"
    }

    Row {
        anchors.top: parent.top
        width: parent.width
        height: 52
        Repeater {
            model: bar.items
            delegate: Item {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: bar.currentIndex === index
                objectName: "bottomItem" + index
                width: bar.width / 4
                height: 52
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    spacing: 3
                    SvgIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 22
                        height: 22
                        source: "qrc:/sorvane/icons/" + (destination.selected ? destination.modelData.solid
                                                                               : destination.modelData.icon) + ".svg"
                        color: destination.selected ? "#ffffff" : Qt.rgba(1, 1, 1, 0.42)
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: ShellLanguage.pick(destination.modelData.ru, destination.modelData.en)
                        color: destination.selected ? "#ffffff" : Qt.rgba(1, 1, 1, 0.42)
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 11
                        font.letterSpacing: -0.2
                        font.weight: destination.selected ? Font.DemiBold : Font.Medium
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.select(destination.index)
                }
            }
        }
    }
}

import QtQuick
import Sorvane

// The wide layout's tab column: Home, Player, Search and Library, then settings and the account.
GlassPanel {
    id: rail

    property int currentIndex: 0
    signal select(int index)

    color: "#080809"
    glassColor: "transparent"
    blur: 30
    width: 60

    readonly property var items: [
        { index: 0, labelEn: "Home", labelRu: "Главная", icon: "home", activeIcon: "home_fill", gap: 28 },
        { index: 3, labelEn: "Player", labelRu: "Плеер", icon: "player", activeIcon: "player_fill", gap: 20 },
        { index: 1, labelEn: "Search", labelRu: "Поиск", icon: "search", activeIcon: "search", gap: 20 },
        { index: 2, labelEn: "Library", labelRu: "Медиатека", icon: "library", activeIcon: "library_fill", gap: 20 }
    ]

    Column {
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        Repeater {
            model: rail.items
            delegate: Column {
                required property var modelData
                NavRailButton {
                    objectName: "railItem" + modelData.index
                    icon: "qrc:/sorvane/icons/" + modelData.icon + ".svg"
                    activeIcon: "qrc:/sorvane/icons/" + modelData.activeIcon + ".svg"
                    selected: rail.currentIndex === modelData.index
                    tooltip: ShellLanguage.pick(modelData.labelRu, modelData.labelEn)
                    onTapped: rail.select(modelData.index)
                }
                Item { width: 1; height: modelData.gap }
            }
        }
    }

    Column {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        NavRailButton {
            objectName: "railSettings"
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "qrc:/sorvane/icons/settings.svg"
            iconSize: 22
            tooltip: ShellLanguage.pick("Настройки", "Settings")
            onTapped: NavigationService.openSettings()
        }
        Item { width: 1; height: 16 }
        AccountAvatar {
            objectName: "railAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}

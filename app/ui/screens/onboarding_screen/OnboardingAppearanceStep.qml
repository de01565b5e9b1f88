import QtQuick
import Sorvane

// Step 1: colour theme, interface font and custom font, with the live preview beside (wide) or above
// (narrow) the choices.
Item {
    id: step
    property var setup
    readonly property var ctl: setup.controller
    readonly property bool narrow: setup.width < 720

    readonly property var themeCards: [
        { id: "oled", title: "OLED Pure Black", desc: ShellLanguage.pick("Абсолютный #000000 и белый", "Deep #000000 & crisp white"),
          accent: "#FFFFFF", background: "#000000", dots: ["#FFFFFF", "#888888", "#222222"] },
        { id: "cyber_obsidian", title: "Cyber Obsidian", desc: ShellLanguage.pick("Изумруд и неоновый циан", "Cyber Emerald & Neon Cyan"),
          accent: "#2ED970", background: "#0E1015", dots: ["#2ED970", "#00E6FF", "#141815"] },
        { id: "dopamine_ellekit", title: "ElleKit Purple", desc: ShellLanguage.pick("Яркий пурпурный и фуксия", "Vibrant purple & neon magenta"),
          accent: "#FA40E0", background: "#17121C", dots: ["#BF59F2", "#FA40E0", "#17121C"] },
        { id: "dynamic_artwork", title: "Dynamic Artwork", desc: ShellLanguage.pick("Цвет обложки текущего трека", "Adaptive album cover gradient"),
          accent: "#BF59F2", background: "#14121E", dots: ["#BF59F2", "#FA40E0", "#0A85FF"] }
    ]

    component SectionTitle: Text {
        color: Qt.rgba(1, 1, 1, 0.7)
        font.family: step.setup.fontFamily
        font.pixelSize: 12
        font.bold: true
        font.letterSpacing: 0.5
        bottomPadding: 10
    }

    component Settings: Column {
        spacing: 0
        Text {
            width: parent.width
            text: ShellLanguage.pick("Внешний вид и стиль", "Appearance & Theme")
            color: "white"
            font.family: step.setup.fontFamily
            font.pixelSize: step.narrow ? 20 : 22
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            text: ShellLanguage.pick("Выберите стиль оформления интерфейса. Все изменения мгновенно отражаются в превью.",
                          "Choose interface theme and typography. Real-time updates reflect in the preview.")
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: step.setup.fontFamily
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 24 }
        SectionTitle { text: ShellLanguage.pick("Цветовая тема", "Color Theme") }
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: step.themeCards
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    readonly property bool selected: step.ctl.themeMode === modelData.id
                    objectName: "themeCard_" + modelData.id
                    width: 175
                    height: 96
                    radius: 14
                    color: modelData.background
                    border.width: selected ? 2 : 1
                    border.color: selected ? modelData.accent : Qt.rgba(1, 1, 1, 0.12)
                    Behavior on border.color { ColorAnimation { duration: 200 } }

                    Rectangle {
                        z: -1
                        anchors.fill: parent
                        anchors.margins: -4
                        radius: parent.radius + 4
                        color: "transparent"
                        border.width: 4
                        border.color: ShellAppearance.colorWithAlpha(card.modelData.accent, card.selected ? 0.25 : 0)
                        Behavior on border.color { ColorAnimation { duration: 200 } }
                    }
                    Row {
                        x: 12; y: 12
                        spacing: 5
                        Repeater {
                            model: card.modelData.dots
                            Rectangle {
                                required property var modelData
                                width: 12; height: 12; radius: 6
                                color: modelData
                                border.width: 1
                                border.color: Qt.rgba(1, 1, 1, 0.25)
                            }
                        }
                    }
                    Rectangle {
                        x: parent.width - width - 12; y: 10
                        width: 18; height: 18; radius: 9
                        color: card.selected ? card.modelData.accent : "transparent"
                        border.width: card.selected ? 0 : 1.5
                        border.color: Qt.rgba(1, 1, 1, 0.3)
                        OnboardingIcon {
                            anchors.centerIn: parent
                            visible: card.selected
                            name: "check"
                            size: 12
                            color: ShellAppearance.luminance(card.modelData.accent) > 0.5 ? "black" : "white"
                        }
                    }
                    Column {
                        x: 12
                        width: parent.width - 24
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 10
                        spacing: 2
                        Text {
                            width: parent.width
                            text: card.modelData.title
                            color: "white"
                            font.family: step.setup.fontFamily
                            font.pixelSize: 13
                            font.weight: card.selected ? Font.ExtraBold : Font.DemiBold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            width: parent.width
                            text: card.modelData.desc
                            color: Qt.rgba(1, 1, 1, 0.6)
                            font.family: step.setup.fontFamily
                            font.pixelSize: 11
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: step.ctl.setTheme(card.modelData.id)
                    }
                }
            }
        }
        Item { width: 1; height: 24 }
        SectionTitle { text: ShellLanguage.pick("Шрифт интерфейса", "Interface Font") }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: step.ctl.fontChips
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    readonly property bool selected: step.ctl.selectedFontId === modelData.id
                    // A family of the web-font catalogue says while it loads and when it cannot be had.
                    readonly property string fontState: FontService.fontStates[modelData.id] || ""
                    objectName: "fontChip_" + modelData.id
                    width: chipText.implicitWidth + 24
                    height: 30
                    radius: 15
                    color: selected ? "white" : chipMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.04)
                    border.width: selected ? 0 : 1
                    border.color: Qt.rgba(1, 1, 1, 0.1)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData.label + (chip.fontState === "unavailable"
                                                      ? ShellLanguage.pick(" · недоступен", " · unavailable")
                                                      : chip.fontState === "loading" ? "…" : "")
                        color: chip.selected ? "black" : Qt.rgba(1, 1, 1, chip.fontState === "unavailable" ? 0.45 : 0.7)
                        font.family: chip.modelData.family
                        font.pixelSize: 11
                        font.weight: chip.selected ? Font.Bold : Font.Medium
                    }
                    MouseArea {
                        id: chipMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: step.ctl.selectFont(chip.modelData.id)
                    }
                }
            }
        }
        Item { width: 1; height: 14 }
        Rectangle {
            id: customFont
            objectName: "customFontButton"
            readonly property bool active: step.ctl.customFontActive
            width: Math.min(parent.width, customRow.implicitWidth + 28)
            height: 40
            radius: 12
            color: active ? ShellAppearance.colorWithAlpha("#10B981", 0.15) : Qt.rgba(1, 1, 1, 0.04)
            border.width: 1
            border.color: active ? "#10B981" : Qt.rgba(1, 1, 1, 0.12)
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: step.ctl.pickCustomFont()
            }
            Row {
                id: customRow
                anchors.centerIn: parent
                spacing: 8
                OnboardingIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: customFont.active ? "check_circle" : "upload"
                    size: 16
                    color: customFont.active ? "#10B981" : Qt.rgba(1, 1, 1, 0.7)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: customFont.active ? ShellLanguage.pick("Свой шрифт активен", "Custom Font Active")
                                            : ShellLanguage.pick("Загрузить свой шрифт (.ttf / .otf)", "Upload custom font (.ttf / .otf)")
                    color: customFont.active ? "#10B981" : Qt.rgba(1, 1, 1, 0.75)
                    font.family: step.setup.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Item {
                    visible: customFont.active
                    width: 20; height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    OnboardingIcon { anchors.centerIn: parent; name: "close"; size: 13; color: "#10B981" }
                    MouseArea {
                        objectName: "clearCustomFont"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: step.ctl.clearCustomFont()
                    }
                }
            }
        }
    }

    // Wide: the choices at the left, the preview at the right.
    Item {
        visible: !step.narrow
        anchors.fill: parent
        Row {
            id: wideRow
            width: Math.min(960, parent.width - 48)
            height: parent.height
            x: (parent.width - width) / 2
            spacing: 28
            readonly property real share: (width - spacing) / 10
            Flickable {
                width: 6 * wideRow.share
                height: parent.height
                contentHeight: wideSettings.implicitHeight + 64
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Settings { id: wideSettings; width: parent.width; y: 32 }
            }
            Item {
                width: 4 * wideRow.share
                height: parent.height
                OnboardingLivePreview {
                    width: parent.width
                    y: 32
                    setup: step.setup
                }
            }
        }
    }

    // Narrow: one list, the preview first.
    Flickable {
        visible: step.narrow
        anchors.fill: parent
        contentHeight: narrowColumn.implicitHeight + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: narrowColumn
            width: parent.width - 48
            x: 24
            y: 24
            spacing: 20
            OnboardingLivePreview { width: parent.width; setup: step.setup }
            Settings { width: parent.width }
        }
    }
}

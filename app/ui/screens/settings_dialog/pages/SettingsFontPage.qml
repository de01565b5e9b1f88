import QtQuick
import Sorvane

// The font page: the interface font by category, the text scale with a preview, bold headings
// and the user's own font file; every value but the category is the font service's.
Column {
    id: page
    objectName: "settingsFontPage"
    property var dialog
    property var host
    readonly property alias controller: ctl
    FontPageController {
        id: ctl
        onMessage: (text, ok) => { if (page.host) page.host.showMessage(text, ok); }
        onChanged: if (page.host) page.host.fontCategory = category
    }
    onHostChanged: if (host && host.fontCategory) ctl.category = host.fontCategory

    SettingsGroup {
        title: ShellLanguage.pick("Шрифт интерфейса", "Interface Font")
        description: ShellLanguage.pick("Выберите семейство шрифтов для всего приложения", "Choose font family for the whole app")
        Column {
            width: parent.width
            spacing: 12
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: ctl.categories
                    Rectangle {
                        objectName: "fontCategory_" + modelData.key
                        property bool selected: modelData.selected
                        width: catText.implicitWidth + 26
                        height: 28
                        radius: 14
                        color: selected ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.04)
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, selected ? 0.3 : 0.08)
                        Text {
                            id: catText
                            anchors.centerIn: parent
                            text: modelData.label
                            color: parent.selected ? "white" : Qt.rgba(1, 1, 1, 0.65)
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 11
                            font.weight: parent.selected ? Font.Bold : Font.Medium
                        }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.category = modelData.key }
                    }
                }
            }
            SettingsGrid {
                preferredColumns: 5
                Repeater {
                    model: ctl.fontTiles
                    Rectangle {
                        objectName: "fontTile_" + modelData.id
                        property bool selected: modelData.selected
                        readonly property string family: modelData.family !== "" ? modelData.family : ShellAppearance.fontFamily
                        height: 80
                        radius: 10
                        color: selected ? Qt.rgba(1, 1, 1, 0.13) : Qt.rgba(1, 1, 1, 0.03)
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, selected ? 0.25 : 0.07)
                        Behavior on color { ColorAnimation { duration: 150 } }
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 12
                            spacing: 3
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "Aa"
                                color: parent.parent.selected ? "white" : Qt.rgba(1, 1, 1, 0.75)
                                font.family: parent.parent.family
                                font.pixelSize: 24
                                font.weight: parent.parent.selected ? Font.Bold : Font.Medium
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData.label
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: parent.parent.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
                                font.family: parent.parent.family
                                font.pixelSize: 11
                                font.weight: parent.parent.selected ? Font.DemiBold : Font.Normal
                            }
                            Text {
                                width: parent.width
                                visible: modelData.state !== ""
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData.state
                                elide: Text.ElideRight
                                color: Qt.rgba(1, 1, 1, 0.4)
                                font.family: ShellAppearance.fontFamily
                                font.pixelSize: 9
                            }
                        }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.setFont(modelData.id) }
                    }
                }
            }
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Размер шрифта", "Font Size")
        description: ShellLanguage.pick("Масштаб текста во всём интерфейсе", "Global text scale across interface")
        Column {
            width: parent.width
            spacing: 12
            SettingsScaleChips {
                chipPrefix: "fontScale_"
                chips: ctl.scaleChips
                tint: ShellAppearance.theme.effectiveButtonColor
                onChosen: (scale) => ctl.setFontScale(scale)
            }
            SettingsLabeledSlider {
                objectName: "fontScale"
                label: ShellLanguage.pick("Плавный масштаб текста", "Smooth Font Scale")
                from: 0.80
                to: 1.35
                value: ctl.fontScale
                valueDisplay: Math.round(ctl.fontScale * 100) + "%"
                onMoved: (value) => ctl.setFontScale(value)
            }
            Rectangle {
                width: parent.width
                height: preview.implicitHeight + 24
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.03)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.07)
                Text {
                    id: preview
                    objectName: "fontPreview"
                    x: 14
                    y: 12
                    width: parent.width - 28
                    wrapMode: Text.WordWrap
                    text: ShellLanguage.pick("Превью: В чащах юга жил-был цитрус? Да, но фальшивый экземпляр! 1234567890",
                                             "Preview: The quick brown fox jumps over the lazy dog. 1234567890")
                    color: "white"
                    font.family: ctl.previewFamily
                    font.pixelSize: Math.round(14 * ctl.fontScale)
                }
            }
            SettingsToggleRow {
                objectName: "boldHeadingsRow"
                title: ShellLanguage.pick("Жирные заголовки", "Bold Headings")
                subtitle: ShellLanguage.pick("Выделять названия разделов более плотным начертанием",
                                             "Emphasize section headers with thicker font weight")
                value: ctl.boldHeadings
                onChanged: (value) => ctl.setBoldHeadings(value)
            }
            Rectangle {
                id: customBox
                objectName: "customFontBox"
                readonly property bool active: ctl.hasCustomFont
                width: parent.width
                height: boxColumn.implicitHeight + 28
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.03)
                border.width: active ? 2 : 1
                border.color: active ? "#10B981" : Qt.rgba(1, 1, 1, 0.08)
                Column {
                    id: boxColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    Item {
                        width: parent.width
                        height: Math.max(28, titles.implicitHeight)
                        SettingsIcon {
                            id: boxIcon
                            anchors.verticalCenter: parent.verticalCenter
                            name: "text_format"
                            size: 20
                            color: customBox.active ? "#10B981" : Qt.rgba(1, 1, 1, 0.5)
                        }
                        Column {
                            id: titles
                            anchors.left: boxIcon.right
                            anchors.leftMargin: 10
                            anchors.right: resetIcon.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                width: parent.width
                                text: ShellLanguage.pick("Пользовательский файл шрифта (.ttf / .otf)", "Custom Font (.ttf / .otf / .woff2)")
                                color: "white"
                                wrapMode: Text.WordWrap
                                font.family: ShellAppearance.fontFamily
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                            Text {
                                objectName: "customFontStatus"
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: customBox.active ? ShellLanguage.pick("Активен пользовательский шрифт", "Active custom font loaded")
                                                       : ShellLanguage.pick("Загрузите свой файл шрифта (.ttf или .otf) с устройства", "Upload your own font file from device")
                                color: Qt.rgba(1, 1, 1, 0.5)
                                font.family: ShellAppearance.fontFamily
                                font.pixelSize: 10
                            }
                        }
                        SettingsIcon {
                            id: resetIcon
                            objectName: "customFontDelete"
                            visible: customBox.active
                            width: visible ? 18 : 0
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "trash"
                            size: 18
                            color: Qt.rgba(1, 1, 1, 0.7)
                            MouseArea {
                                id: resetArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ctl.clearCustomFont()
                            }
                            ShellToolTip {
                                visible: resetArea.containsMouse
                                delay: 300
                                text: ShellLanguage.pick("Сбросить свой шрифт", "Reset font")
                            }
                        }
                    }
                    Row {
                        spacing: 12
                        Rectangle {
                            objectName: "customFontButton"
                            width: mainRow.implicitWidth + 26
                            height: 32
                            radius: 9
                            color: customBox.active ? "#10B981" : Qt.rgba(1, 1, 1, 0.07)
                            Row {
                                id: mainRow
                                anchors.centerIn: parent
                                spacing: 6
                                SettingsIcon { name: "folder_plus"; size: 14; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    text: customBox.active ? ShellLanguage.pick("Сменить файл шрифта", "Change Font")
                                                           : ShellLanguage.pick("Загрузить шрифт (.ttf / .otf)", "Upload Font (.ttf / .otf)")
                                    color: "white"
                                    font.family: ShellAppearance.fontFamily
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                }
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.requestPickCustomFont() }
                        }
                        Text {
                            objectName: "customFontReset"
                            visible: customBox.active
                            anchors.verticalCenter: parent.verticalCenter
                            text: ShellLanguage.pick("Сбросить", "Reset to default")
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 12
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.clearCustomFont() }
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The appearance page: interface scale, colour theme, automatic accent, palette, button colour
// and the window, panel and player backdrop opacities; every value is an appearance service's.
Column {
    id: page
    objectName: "settingsAppearancePage"
    property var dialog
    property var host
    readonly property alias controller: ctl
    AppearancePageController { id: ctl }

    SettingsGroup {
        title: ShellLanguage.pick("Масштаб интерфейса", "UI Scale")
        description: ShellLanguage.pick("Настройка размера шрифтов и элементов для удобства на телефонах и мониторах",
                                        "Adjust font and UI element sizing for phones and displays")
        Column {
            width: parent.width
            spacing: 10
            SettingsScaleChips {
                objectName: "uiScaleChips"
                chipPrefix: "uiScale_"
                chips: ctl.scaleChips
                tint: ShellAppearance.accent
                onChosen: (scale) => ctl.setScale(scale)
            }
            Item {
                width: parent.width
                height: 26
                Text {
                    objectName: "uiScaleCurrent"
                    anchors.verticalCenter: parent.verticalCenter
                    text: ShellLanguage.pick("Текущий масштаб: ", "Current scale: ") + Math.round(ctl.scale * 100) + "%"
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                }
                Text {
                    objectName: "uiScaleReset"
                    visible: ctl.scaleResettable
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: ShellLanguage.pick("Сбросить (100%)", "Reset (100%)")
                    color: ShellAppearance.accent
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.resetScale() }
                }
            }
            SettingsLabeledSlider {
                objectName: "uiScale"
                label: ShellLanguage.pick("Масштаб", "Scale")
                from: 0.75
                to: 1.45
                stepSize: 0.05
                value: ctl.scale
                valueDisplay: ctl.scalePercent + "%"
                onMoved: (value) => ctl.setScale(value)
            }
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Цветовая тема", "Color Theme")
        description: ShellLanguage.pick("Готовые сочетания фона, акцента и свечения", "Preset combinations of background, accent and ambient glow")
        SettingsGrid {
            preferredColumns: 3
            Repeater {
                model: ctl.themeTiles
                SettingsThemeTile {
                    objectName: "themeTile_" + modelData.mode
                    title: modelData.title
                    subtitle: modelData.subtitle
                    dots: modelData.dots
                    selected: modelData.selected
                    onTapped: ctl.setTheme(modelData.mode)
                }
            }
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Автоматический акцент", "Automatic Accent")
        description: ShellLanguage.pick("Sorvane может подбирать цвет без выбора готовой темы",
                                        "Sorvane can match colors automatically without manual presets")
        SettingsGrid {
            preferredColumns: 2
            Repeater {
                model: ctl.accentTiles
                SettingsThemeTile {
                    objectName: "themeTile_" + modelData.mode
                    title: modelData.title
                    subtitle: modelData.subtitle
                    icon: modelData.icon
                    selected: modelData.selected
                    onTapped: ctl.setTheme(modelData.mode)
                }
            }
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Палитра и акцент", "Palette & Accent")
        description: ShellLanguage.pick("Выбор готового цвета или детальная настройка спектра оттенка, насыщенности и яркости",
                                        "Choose preset swatches or customize hue, intensity and brightness")
        Column {
            width: parent.width
            spacing: 12
            Flow {
                width: parent.width
                spacing: 10
                SettingsSwatches {
                    width: Math.min(parent.width, 12 * 37)
                    swatchPrefix: "paletteSwatch_"
                    swatches: ctl.paletteSwatches
                    glow: true
                    onPicked: (index) => ctl.pickPaletteSwatch(index)
                }
                Rectangle {
                    objectName: "customColorChip"
                    property alias text: codeText.text
                    visible: ctl.customColorCode !== ""
                    width: codeText.implicitWidth + 34
                    height: 28
                    radius: 14
                    color: Qt.rgba(1, 1, 1, 0.06)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.1)
                    Rectangle { x: 8; anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12; radius: 6; color: ctl.customColor }
                    Text {
                        id: codeText
                        x: 26
                        anchors.verticalCenter: parent.verticalCenter
                        text: ctl.customColorCode
                        color: "white"
                        font.family: "Adwaita Mono"
                        font.pixelSize: 11
                    }
                }
            }
            SettingsGradientSlider {
                objectName: "riffHue"
                label: ShellLanguage.pick("Оттенок", "Hue") + ": " + Math.trunc(ctl.hue) + "°"
                stops: ["#FF0000", "#FFFF00", "#00FF00", "#00FFFF", "#0000FF", "#FF00FF", "#FF0000"]
                from: 0
                to: 360
                value: ctl.hue
                onMoved: (value) => ctl.setHue(value)
            }
            SettingsGradientSlider {
                objectName: "riffSaturation"
                label: ShellLanguage.pick("Насыщенность", "Saturation") + ": " + Math.trunc(ctl.saturation * 100) + "%"
                stops: [ctl.hsl(ctl.hue, 0, ctl.brightness), ctl.hsl(ctl.hue, 0.5, ctl.brightness), ctl.hsl(ctl.hue, 1, ctl.brightness)]
                from: 0
                to: 1
                value: ctl.saturation
                onMoved: (value) => ctl.setSaturation(value)
            }
            SettingsGradientSlider {
                objectName: "riffBrightness"
                label: ShellLanguage.pick("Яркость", "Brightness") + ": " + Math.trunc(ctl.brightness * 100) + "%"
                stops: [ctl.hsl(ctl.hue, ctl.saturation, 0.15), ctl.hsl(ctl.hue, ctl.saturation, 0.5), ctl.hsl(ctl.hue, ctl.saturation, 0.85)]
                from: 0.15
                to: 0.85
                value: ctl.brightness
                onMoved: (value) => ctl.setBrightness(value)
            }
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Цвет кнопок", "Button Color")
        description: ShellLanguage.pick("Отдельный цвет для кнопок интерфейса или автоматический под цвет темы",
                                        "Custom color for interface buttons or match active theme")
        Column {
            width: parent.width
            spacing: 12
            Flow {
                width: parent.width
                spacing: 10
                Rectangle {
                    objectName: "matchThemeChip"
                    property bool selected: ctl.matchTheme
                    Accessible.name: ShellLanguage.pick("Цвет кнопок как в теме", "Match theme button color")
                    Accessible.role: Accessible.Button
                    width: matchRow.implicitWidth + 24
                    height: 28
                    radius: 14
                    color: selected ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(1, 1, 1, 0.04)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, selected ? 0.35 : 0.1)
                    Row {
                        id: matchRow
                        anchors.centerIn: parent
                        spacing: 5
                        SettingsIcon { visible: parent.parent.selected; name: "check"; size: 12; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: ShellLanguage.pick("Как в теме", "Match theme")
                            color: "white"
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.useThemeButtonColor() }
                }
                SettingsSwatches {
                    width: Math.min(parent.width, 12 * 37)
                    swatchPrefix: "buttonSwatch_"
                    swatches: ctl.buttonSwatches
                    onPicked: (index) => ctl.pickButtonSwatch(index)
                }
            }
            Row {
                spacing: 12
                Rectangle {
                    objectName: "buttonSample"
                    readonly property color fill: ctl.sampleColor
                    width: sampleRow.implicitWidth + 28
                    height: 34
                    radius: 17
                    color: fill
                    Row {
                        id: sampleRow
                        anchors.centerIn: parent
                        spacing: 6
                        SettingsIcon { name: "play"; size: 13; color: ctl.sampleLight ? "black" : "white"; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: ShellLanguage.pick("Пример кнопки", "Sample button")
                            color: ctl.sampleLight ? "black" : "white"
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ctl.matchTheme ? ShellLanguage.pick("Используется цвет темы", "Using theme color")
                                         : ShellLanguage.pick("Индивидуальный цвет активен", "Custom color active")
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 11
                }
            }
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Прозрачность окна (на рабочий стол на ПК)", "Window Transparency (Desktop background on PC)")
        description: ShellLanguage.pick("Окно приложения просвечивает на рабочий стол Windows (эффект акрила/слюды). Текст, карточки и элементы управления остаются чёткими.",
                                        "Application window shows through to desktop wallpaper (acrylic / mica effect). Text and controls remain crisp.")
        SettingsOpacityBox {
            objectName: "windowOpacity"
            label: ShellLanguage.pick("Непрозрачность окна", "Window Opacity")
            from: 0.10
            to: 1.0
            value: ctl.windowOpacity
            onMoved: (value) => ctl.setWindowOpacity(value)
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Прозрачность панелей и бокового меню", "Panel & Sidebar Transparency")
        description: ShellLanguage.pick("Регулирует прозрачность бокового меню, кнопок навигации, шапки поиска и панелей медиатеки.",
                                        "Controls opacity for the sidebar, search bar, navigation and library panels.")
        SettingsOpacityBox {
            objectName: "panelOpacity"
            label: ShellLanguage.pick("Непрозрачность панелей", "Panel Opacity")
            value: ctl.glassOpacity
            onMoved: (value) => ctl.setGlassOpacity(value)
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Прозрачность фона плеера", "Player Background Transparency")
        description: ShellLanguage.pick("Регулирует плотность подложки полноэкранного плеера. Позволяет обоям и неоновой ауре плавно просвечивать под плеером без резких черных рамок.",
                                        "Adjusts player underlay opacity. Allows wallpaper and aura to glow behind the player.")
        SettingsOpacityBox {
            objectName: "playerOpacity"
            label: ShellLanguage.pick("Плотность подложки плеера", "Player Backdrop Opacity")
            value: ctl.playerOpacity
            onMoved: (value) => ctl.setPlayerOpacity(value)
        }
    }
}

import QtQuick
import Sorvane

// The background page: what is drawn behind the screens, the custom backdrop's file, its blur and
// dim, the glass panels and the pausing of animations in the background; all the backdrop
// service's values.
Column {
    id: page
    objectName: "settingsBackgroundPage"
    property var dialog
    property var host
    readonly property alias controller: ctl
    BackgroundPageController {
        id: ctl
        onMessage: (text, ok) => { if (page.host) page.host.showMessage(text, ok); }
    }

    SettingsGroup {
        title: ShellLanguage.pick("Режим фона", "Background Mode")
        description: ShellLanguage.pick("Что показывать позади экранов приложения", "What to display behind application screens")
        Column {
            width: parent.width
            spacing: 12
            SettingsGrid {
                preferredColumns: 2
                Repeater {
                    model: ctl.modeTiles
                    SettingsThemeTile {
                        objectName: "backdropTile_" + modelData.mode
                        title: modelData.title
                        subtitle: modelData.subtitle
                        icon: modelData.icon
                        selected: modelData.selected
                        onTapped: ctl.requestMode(modelData.mode)
                    }
                }
            }
            Rectangle {
                objectName: "backdropFileLine"
                visible: ctl.mode === "customImage"
                width: parent.width
                height: 40
                radius: 9
                color: Qt.rgba(1, 1, 1, 0.03)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.07)
                SettingsIcon { id: fileIcon; x: 12; anchors.verticalCenter: parent.verticalCenter; name: "image"; size: 16; color: Qt.rgba(1, 1, 1, 0.6) }
                Text {
                    objectName: "backdropFilePath"
                    anchors.left: fileIcon.right
                    anchors.leftMargin: 10
                    anchors.right: chooseText.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideMiddle
                    text: ctl.imagePath !== "" ? ctl.imagePath : ShellLanguage.pick("Файл не выбран", "No file selected")
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 11
                }
                Text {
                    id: chooseText
                    objectName: "backdropChooseFile"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: ShellLanguage.pick("Выбрать файл", "Choose File")
                    color: ShellAppearance.accent
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    MouseArea { anchors.fill: parent; anchors.margins: -6; cursorShape: Qt.PointingHandCursor; onClicked: ctl.requestFile() }
                }
            }
        }
    }
    SettingsGroup {
        objectName: "backdropProcessing"
        visible: ctl.mode === "blurredArtwork" || ctl.mode === "customImage"
        height: visible ? implicitHeight : 0
        title: ShellLanguage.pick("Обработка", "Processing")
        description: ShellLanguage.pick("Настройте читаемость интерфейса поверх изображения", "Tune interface readability over background artwork")
        Column {
            width: parent.width
            spacing: 8
            SettingsLabeledSlider {
                objectName: "backdropBlur"
                label: ShellLanguage.pick("Размытие фона (Blur)", "Background Blur")
                from: 0
                to: 80
                value: ctl.blur
                valueDisplay: Math.trunc(ctl.blur) + " px"
                hint: ShellLanguage.pick("0 px — четко, 80 px — мягкое сильное размытие", "0 px — sharp, 80 px — soft heavy blur")
                onMoved: (value) => ctl.setBlur(value)
            }
            SettingsLabeledSlider {
                objectName: "backdropDim"
                label: ShellLanguage.pick("Затемнение фона (Dim)", "Background Dim")
                from: 0
                to: 0.9
                value: ctl.dim
                valueDisplay: Math.round(ctl.dim * 100) + "%"
                hint: ShellLanguage.pick("Затемняет фон, чтобы текст и кнопки легко читались",
                                         "Dims background for comfortable text and button contrast")
                onMoved: (value) => ctl.setDim(value)
            }
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Панели интерфейса", "Interface Panels")
        description: ShellLanguage.pick("Стеклянный эффект поверх цветного фона", "Glass effect over backdrop colors")
        Column {
            width: parent.width
            spacing: 8
            SettingsToggleRow {
                objectName: "glassRow"
                title: ShellLanguage.pick("Эффект стекла", "Glass effect")
                value: ctl.glassEnabled
                onChanged: (value) => ctl.setGlassEnabled(value)
            }
            SettingsLabeledSlider {
                objectName: "glassOpacity"
                visible: ctl.glassEnabled
                height: visible ? implicitHeight : 0
                label: ShellLanguage.pick("Плотность панелей (Glass Opacity)", "Glass Opacity")
                from: 0
                to: 1
                value: ctl.glassOpacity
                valueDisplay: Math.round(ctl.glassOpacity * 100) + "%"
                hint: ShellLanguage.pick("Меньше % — прозрачные стеклянные панели, больше % — плотные матовые",
                                         "Lower % — transparent glass panels, higher % — opaque matte")
                onMoved: (value) => ctl.setGlassOpacity(value)
            }
        }
    }
    SettingsGroup {
        title: ShellLanguage.pick("Оптимизация производительности", "Performance Optimization")
        description: ShellLanguage.pick("Снижение нагрузки на процессор и видеокарту в фоновом режиме",
                                        "Reduce CPU and GPU load when app is running in background")
        SettingsToggleRow {
            objectName: "backdropPauseRow"
            title: ShellLanguage.pick("Пауза анимаций при потере фокуса", "Pause animations when window unfocused")
            subtitle: ShellLanguage.pick("По умолчанию отключено. Замораживает GIF, симуляцию частиц и эквалайзер при неактивном окне (~0% CPU в фоне)",
                                         "Freezes GIFs, particle simulations, and visualizer when window is unfocused (~0% background CPU)")
            value: ctl.pauseOnBlur
            onChanged: (value) => ctl.setPauseOnBlur(value)
        }
    }
}

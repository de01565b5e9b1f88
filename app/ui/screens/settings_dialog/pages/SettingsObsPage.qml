import QtQuick
import QtQuick.Layouts
import Sorvane

// The overlay page: the server's switch and address, the live preview and every overlay setting,
// then the guide for the streaming software. Each control shows a field of the overlay service and
// writes it back; the page follows the service.
Column {
    id: page
    objectName: "settingsObsPage"
    property var dialog
    property var host
    readonly property alias controller: ctl
    readonly property var svc: ctl.service
    readonly property color primary: ctl.primary
    spacing: 12

    ObsPageController { id: ctl }

    component Heading: Text {
        width: parent ? parent.width : implicitWidth
        color: "white"
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
    }
    // The shared labelled slider, its value shown as the page's rule says.
    component ValueSlider: SettingsLabeledSlider {
        property string valueText: ""
        valueDisplay: valueText
    }
    component Chip: ShellButtonBase {
        id: chip
        property string label
        property bool selected: false
        property bool check: false
        property string swatch: ""
        signal tapped()
        height: 30
        width: chipRow.implicitWidth + 22
        focusRingRadius: face.radius
        onClicked: chip.tapped()
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 15
            color: chip.selected ? Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.2) : Qt.rgba(1, 1, 1, 0.05)
            border.width: chip.selected ? 1.4 : 1
            border.color: chip.selected ? page.primary : Qt.rgba(1, 1, 1, 0.1)
            Behavior on color { ColorAnimation { duration: 200 } }
        }
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                visible: chip.swatch !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12; radius: 6
                color: chip.swatch === "accent" ? page.primary : (chip.swatch === "" ? "transparent" : chip.swatch)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.3)
            }
            SettingsIcon {
                visible: chip.check && chip.selected
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 12
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                color: chip.selected ? "white" : Qt.rgba(1, 1, 1, 0.7)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                font.weight: chip.selected ? Font.Bold : Font.Normal
            }
        }
    }

    SettingsGroup {
        title: ShellLanguage.pick("Виджет Sorvane для OBS Studio", "Sorvane Widget for OBS Studio")
        description: ShellLanguage.pick("Локальный HTTP сервер транслирует текущий трек, обложку и таймлайн прямо в ваш стрим без задержек и водяных знаков.",
                                        "Local HTTP server broadcasts currently playing track, cover art and progress directly to your stream with zero lag and watermark-free.")
        Column {
            width: parent.width
            spacing: 14

            // 1. the server's switch; its subtitle tells whether it runs
            Item {
                objectName: "obsServerRow"
                width: parent.width
                height: Math.max(serverTexts.implicitHeight, serverSwitch.implicitHeight) + 16
                Column {
                    id: serverTexts
                    anchors.left: parent.left
                    anchors.right: serverSwitch.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Text {
                        text: ShellLanguage.pick("Сервер OBS оверлея", "OBS Overlay Server")
                        color: "white"
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "obsServerStatus"
                        width: parent.width
                        elide: Text.ElideRight
                        text: page.svc.isRunning ? ShellLanguage.pick("Активен", "Active") + ": " + page.svc.overlayAddress
                                                 : ShellLanguage.pick("Сервер остановлен", "Server stopped")
                        color: page.svc.isRunning ? "#1DB954" : Qt.rgba(1, 1, 1, 0.45)
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 12
                    }
                }
                SettingsSwitch {
                    id: serverSwitch
                    objectName: "obsServerRowSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: page.svc.enabled
                    tint: page.primary
                    onToggled: (value) => page.svc.enabled = value
                }
            }

            // 2. the address box
            Rectangle {
                width: parent.width
                height: addrCol.implicitHeight + 24
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.35)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.06)
                Column {
                    id: addrCol
                    x: 12; y: 12
                    width: parent.width - 24
                    spacing: 8
                    Text {
                        text: ShellLanguage.pick("Ссылка для Browser Source в OBS:", "OBS Browser Source URL:")
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 11
                    }
                    RowLayout {
                        width: parent.width
                        spacing: 8
                        TextEdit {
                            objectName: "obsAddress"
                            Layout.fillWidth: true
                            readOnly: true
                            selectByMouse: true
                            text: page.svc.overlayAddress
                            color: "white"
                            font.family: "monospace"
                            font.pixelSize: 13
                        }
                        Rectangle {
                            id: copyButton
                            objectName: "obsCopyAddress"
                            Layout.preferredWidth: copyRow.implicitWidth + 24
                            Layout.preferredHeight: 32
                            radius: 8
                            color: ctl.buttonColor
                            readonly property color labelColor: ctl.buttonLabelBlack ? "black" : "white"
                            Row {
                                id: copyRow
                                anchors.centerIn: parent
                                spacing: 6
                                SettingsIcon { name: "copy"; size: 14; color: copyButton.labelColor; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    objectName: "obsCopyLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: ShellLanguage.pick("Копировать", "Copy")
                                    color: copyButton.labelColor
                                    font.family: ShellAppearance.fontFamily
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: { const m = ctl.copyAddress(); if (page.host) page.host.showMessage(m, true, 2000); }
                            }
                        }
                        Rectangle {
                            objectName: "obsOpenAddress"
                            Layout.preferredWidth: 32
                            Layout.preferredHeight: 32
                            radius: 8
                            color: openArea.containsMouse ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.05)
                            SettingsIcon { anchors.centerIn: parent; name: "open_external"; size: 15 }
                            MouseArea {
                                id: openArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ctl.openAddress()
                            }
                            ShellToolTip {
                                visible: openArea.containsMouse
                                text: ShellLanguage.pick("Открыть в браузере для предпросмотра", "Open in browser preview")
                            }
                        }
                    }
                }
            }

            // 3. the live preview
            Heading { text: ShellLanguage.pick("Предпросмотр виджета в OBS:", "OBS Widget Preview:") }
            ObsLivePreview {
                width: parent.width
                controller: ctl
                service: page.svc
            }

            // 4. styles
            Heading { text: ShellLanguage.pick("Стиль оформления:", "Widget Visual Style:") }
            Row {
                id: styleRow
                width: parent.width
                spacing: 10
                Repeater {
                    model: ctl.styles
                    Rectangle {
                        id: tile
                        objectName: "obsStyle_" + modelData.value
                        readonly property bool selected: page.svc.style === modelData.value
                        width: (styleRow.width - 30) / 4
                        height: 62
                        radius: 10
                        color: selected ? Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.18) : Qt.rgba(1, 1, 1, 0.04)
                        border.width: selected ? 1.5 : 1
                        border.color: selected ? page.primary : Qt.rgba(1, 1, 1, 0.08)
                        Behavior on color { ColorAnimation { duration: 200 } }
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 8
                            spacing: 6
                            SettingsIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: modelData.icon
                                size: 18
                                color: tile.selected ? page.primary : Qt.rgba(1, 1, 1, 0.7)
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: modelData.label
                                color: tile.selected ? "white" : Qt.rgba(1, 1, 1, 0.7)
                                font.family: ShellAppearance.fontFamily
                                font.pixelSize: 11
                                font.weight: tile.selected ? Font.Bold : Font.Normal
                            }
                        }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.svc.style = modelData.value }
                    }
                }
            }

            // 5., 6. scale and opacity
            ValueSlider {
                objectName: "obsScale"
                label: ShellLanguage.pick("Размер и масштаб:", "Size and Scale:")
                valueText: ctl.percent(page.svc.scale)
                from: 0.7; to: 1.5; stepSize: 0.05
                value: page.svc.scale
                onMoved: (v) => page.svc.scale = v
            }
            ValueSlider {
                objectName: "obsOpacity"
                label: ShellLanguage.pick("Общая прозрачность виджета:", "Widget Opacity:")
                valueText: ctl.percent(page.svc.opacity)
                from: 0; to: 1; stepSize: 0.05
                value: page.svc.opacity
                onMoved: (v) => page.svc.opacity = v
            }
            // 7., 8. dimming while paused
            SettingsToggleRow {
                objectName: "obsPausedDimRow"
                title: ShellLanguage.pick("Изменять прозрачность при паузе", "Change opacity when paused")
                subtitle: ShellLanguage.pick("Снижать видимость оверлея или делать его полупрозрачным, когда трек остановлен",
                                             "Reduce overlay visibility or make it semi-transparent when playback is paused")
                value: page.svc.pausedOpacityEnabled
                tint: page.primary
                onChanged: (value) => page.svc.pausedOpacityEnabled = value
            }
            ValueSlider {
                objectName: "obsPausedOpacity"
                visible: page.svc.pausedOpacityEnabled
                label: ShellLanguage.pick("Прозрачность при паузе:", "Paused Opacity:")
                valueText: ctl.percent(page.svc.pausedOpacity)
                from: 0; to: 1; stepSize: 0.05
                value: page.svc.pausedOpacity
                onMoved: (v) => page.svc.pausedOpacity = v
            }
            // 9. auto-hide
            Column {
                width: parent.width
                spacing: 6
                Heading { text: ShellLanguage.pick("Автоскрытие виджета при длительной паузе:", "Auto-hide widget on prolonged pause:") }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: ShellLanguage.pick("Через указанное время виджет плавно исчезнет с экрана стрима, если воспроизведение не продолжается",
                                             "After specified delay, widget smoothly disappears from stream screen if playback is not resumed")
                    color: Qt.rgba(1, 1, 1, 0.45)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 11
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: ctl.autoHideChoices
                        Chip {
                            objectName: "obsAutoHide_" + modelData.value
                            label: modelData.label
                            selected: page.svc.autoHideSeconds === Number(modelData.value)
                            onTapped: if (!selected) page.svc.autoHideSeconds = Number(modelData.value)
                        }
                    }
                }
            }
            // 10., 11. corners and blur
            ValueSlider {
                objectName: "obsRadius"
                label: ShellLanguage.pick("Скругление углов:", "Corner Radius:")
                valueText: Math.round(page.svc.borderRadius) + " px"
                from: 0; to: 32; stepSize: 1
                value: page.svc.borderRadius
                onMoved: (v) => page.svc.borderRadius = v
            }
            ValueSlider {
                objectName: "obsBlur"
                label: ShellLanguage.pick("Размытие фона (Blur):", "Background Blur:")
                valueText: Math.round(page.svc.blurAmount) + " px"
                from: 0; to: 40; stepSize: 1
                value: page.svc.blurAmount
                onMoved: (v) => page.svc.blurAmount = v
            }
            // 12. elements
            Column {
                width: parent.width
                spacing: 8
                Heading { text: ShellLanguage.pick("Отображение элементов виджета:", "Display Elements:") }
                Flow {
                    width: parent.width
                    spacing: 8
                    Chip {
                        objectName: "obsShowProgress"
                        check: true
                        label: ShellLanguage.pick("Шкала прогресса", "Progress Bar")
                        selected: page.svc.showProgress
                        onTapped: page.svc.showProgress = !selected
                    }
                    Chip {
                        objectName: "obsShowEqualizer"
                        check: true
                        label: ShellLanguage.pick("Анимированный эквалайзер", "Animated Equalizer")
                        selected: page.svc.showEqualizer
                        onTapped: page.svc.showEqualizer = !selected
                    }
                    Chip {
                        objectName: "obsShowBadge"
                        check: true
                        label: ShellLanguage.pick("Бейдж SORVANE", "SORVANE Badge")
                        selected: page.svc.showBadge
                        onTapped: page.svc.showBadge = !selected
                    }
                }
            }
            // 13. backgrounds
            Column {
                width: parent.width
                spacing: 8
                Heading { text: ShellLanguage.pick("Цвет фона:", "Background Color:") }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: ctl.backgrounds
                        Chip {
                            objectName: "obsBackground_" + index
                            label: modelData.label
                            swatch: modelData.icon
                            selected: page.svc.bgColor === modelData.value
                            onTapped: page.svc.bgColor = modelData.value
                        }
                    }
                }
            }
            // 14. the guide
            Heading { text: ShellLanguage.pick("Инструкция по настройке в OBS Studio:", "Setup Guide for OBS Studio:") }
            Repeater {
                model: [
                    [ShellLanguage.pick("Создайте источник в OBS", "Create Source in OBS"),
                     ShellLanguage.pick("В панели «Источники» нажмите «+» и выберите «Браузер» (Browser).",
                                        "In the \"Sources\" panel, click \"+\" and select \"Browser\".")],
                    [ShellLanguage.pick("Вставьте скопированный URL", "Paste Copied URL"),
                     ShellLanguage.pick("В поле «Адрес URL» укажите: ", "In the \"URL\" field, enter: ") + page.svc.overlayAddress],
                    [ShellLanguage.pick("Задайте размеры источника", "Set Source Dimensions"),
                     ShellLanguage.pick("Рекомендуемая ширина: 480, высота: 140 (фон прозрачный, масштабируется адаптивно).",
                                        "Recommended Width: 480, Height: 140 (background is transparent, layout scales adaptively).")],
                    [ShellLanguage.pick("Готово!", "All Done!"),
                     ShellLanguage.pick("Виджет автоматически слушает плеер Sorvane, плавно сменяет треки, показывает обложку, анимированный эквалайзер и бегущую строку.",
                                        "The widget automatically tracks Sorvane playback, crossfades cover art, renders smooth animated equalizer bars and scrolling titles.")]
                ]
                Item {
                    width: parent.width
                    height: Math.max(24, stepText.implicitHeight)
                    Rectangle {
                        width: 22; height: 22; radius: 11
                        color: Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.2)
                        Text {
                            anchors.centerIn: parent
                            text: index + 1
                            color: page.primary
                            font.pixelSize: 11
                            font.weight: Font.Bold
                        }
                    }
                    Column {
                        id: stepText
                        x: 34
                        width: parent.width - 34
                        spacing: 2
                        Text {
                            width: parent.width
                            text: modelData[0]
                            color: "white"
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Bold
                        }
                        Text {
                            objectName: "obsGuideStep" + (index + 1)
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: modelData[1]
                            color: Qt.rgba(1, 1, 1, 0.55)
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
    }
}

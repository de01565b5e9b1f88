import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The glyph page: the glyph lights' switches, zones and permissions, the dot-matrix preview and the
// supported phones. No phone answers on the desktop: the header says so, and the test and platform
// buttons reach hooks that have no device to light. Russian only.
Column {
    id: page
    objectName: "settingsGlyphPage"
    property var dialog
    property var host
    readonly property var svc: ctl.service
    readonly property color red: "#D71921"
    // The bar fill test's level, 0.5 each time the page opens.
    property real fillTest: 0.5
    spacing: 14

    GlyphPageController { id: ctl }

    component ActionButton: Rectangle {
        id: button
        property string label
        property string icon
        signal tapped()
        height: 32
        width: bRow.implicitWidth + 22
        radius: 9
        color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        Row {
            id: bRow
            anchors.centerIn: parent
            spacing: 6
            SettingsIcon { visible: button.icon !== ""; name: button.icon; size: 13; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: "white"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
        MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: button.tapped() }
    }
    component PermissionRow: RowLayout {
        id: prow
        property string icon
        property string title
        property string subtitle
        property string action
        signal tapped()
        width: parent ? parent.width : implicitWidth
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 34; Layout.preferredHeight: 34; radius: 9
            color: Qt.rgba(0.84, 0.1, 0.13, 0.15)
            SettingsIcon { anchors.centerIn: parent; name: prow.icon; size: 16; color: page.red }
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text { width: parent.width; text: prow.title; color: "white"; font.family: ShellAppearance.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold; wrapMode: Text.WordWrap }
            Text { width: parent.width; text: prow.subtitle; color: Qt.rgba(1, 1, 1, 0.4); font.family: ShellAppearance.fontFamily; font.pixelSize: 10; wrapMode: Text.WordWrap }
        }
        ActionButton { objectName: prow.objectName + "Button"; label: prow.action; onTapped: prow.tapped() }
    }

    // 1. the header card
    Rectangle {
        width: parent.width
        height: headRow.implicitHeight + 32
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: page.svc.enabled ? Qt.rgba(0.84, 0.1, 0.13, 0.4) : Qt.rgba(1, 1, 1, 0.08)
        RowLayout {
            id: headRow
            x: 16; y: 16
            width: parent.width - 32
            spacing: 14
            Rectangle {
                Layout.preferredWidth: 44; Layout.preferredHeight: 44; radius: 12
                color: page.svc.enabled ? page.red : Qt.rgba(1, 1, 1, 0.1)
                SettingsIcon { anchors.centerIn: parent; name: "bulb_fill"; size: 22 }
            }
            Column {
                Layout.fillWidth: true
                spacing: 4
                Row {
                    spacing: 8
                    Text {
                        text: "NOTHING PHONE"
                        color: "white"
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        font.letterSpacing: 1
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: dev.implicitWidth + 10; height: 16; radius: 4
                        color: Qt.rgba(1, 1, 1, 0.1)
                        Text { id: dev; anchors.centerIn: parent; text: "DEVICE"; color: Qt.rgba(1, 1, 1, 0.7); font.pixelSize: 9; font.weight: Font.Bold }
                    }
                }
                Row {
                    spacing: 6
                    Rectangle { width: 7; height: 7; radius: 3.5; anchors.verticalCenter: parent.verticalCenter; color: page.svc.enabled ? "#1DB954" : "grey" }
                    Text {
                        objectName: "glyphStatus"
                        text: page.svc.enabled ? "Glyph SDK 2.0 • 0 зон свечения" : "Интерфейс Glyph отключен"
                        color: page.svc.enabled ? "#1DB954" : "grey"
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 11
                    }
                }
                Text {
                    objectName: "glyphNoDevice"
                    visible: !page.svc.deviceConnected
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Устройство Nothing не подключено: настройки сохраняются и применятся на телефоне"
                    color: Qt.rgba(1, 1, 1, 0.4)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 10
                }
            }
            SettingsSwitch {
                objectName: "glyphEnabledSwitch"
                checked: page.svc.enabled
                tint: page.red
                onToggled: (value) => page.svc.enabled = value
            }
        }
    }

    Column {
        objectName: "glyphGroups"
        visible: page.svc.enabled
        width: parent.width
        spacing: 6

        // 3. the progress arc
        SettingsGroup {
            title: "Индикатор прогресса (Дуга C1)"
            description: "Светодиодная дуга C1 из 16 сегментов на задней панели Nothing Phone (2) отображает текущую позицию воспроизводимого трека в реальном времени."
            Column {
                width: parent.width
                spacing: 10
                SettingsToggleRow {
                    objectName: "glyphProgressRow"
                    title: "Отображать прогресс трека"
                    subtitle: "Поддерживается на Nothing Phone (2)"
                    value: page.svc.progressEnabled
                    tint: page.red
                    onChanged: (value) => page.svc.progressEnabled = value
                }
                Rectangle {
                    width: parent.width
                    height: fillCol.implicitHeight + 20
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.03)
                    Column {
                        id: fillCol
                        x: 12; y: 10
                        width: parent.width - 24
                        spacing: 4
                        Item {
                            width: parent.width
                            height: 16
                            Text { text: "Тест заполнения полосы C1"; color: Qt.rgba(1, 1, 1, 0.8); font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
                            Text {
                                objectName: "glyphFillValue"
                                anchors.right: parent.right
                                text: Math.floor(page.fillTest * 100) + "%"
                                color: page.red
                                font.pixelSize: 11
                                font.weight: Font.Bold
                            }
                        }
                        Slider {
                            id: fillSlider
                            objectName: "glyphFillSlider"
                            width: parent.width
                            height: 22
                            from: 0; to: 1
                            value: page.fillTest
                            onMoved: { page.fillTest = value; page.svc.runHook("previewProgress"); }
                            background: Rectangle {
                                x: fillSlider.leftPadding
                                y: fillSlider.topPadding + fillSlider.availableHeight / 2 - 2
                                width: fillSlider.availableWidth; height: 4; radius: 2
                                color: Qt.rgba(1, 1, 1, 0.12)
                                Rectangle { width: fillSlider.visualPosition * parent.width; height: 4; radius: 2; color: page.red }
                            }
                            handle: Rectangle {
                                x: fillSlider.leftPadding + fillSlider.visualPosition * (fillSlider.availableWidth - width)
                                y: fillSlider.topPadding + fillSlider.availableHeight / 2 - 7
                                width: 14; height: 14; radius: 7; color: page.red
                            }
                        }
                    }
                }
            }
        }

        // 4. the pulse
        SettingsGroup {
            title: "Вспышка и анимация (Pulse)"
            description: "Мягкая вспышка всех светодиодных сегментов глифа при запуске трека или переключении композиции."
            Column {
                width: parent.width
                spacing: 10
                SettingsToggleRow {
                    objectName: "glyphPulseRow"
                    title: "Вспышка при старте трека"
                    subtitle: "Плавный световой импульс Glyph при смене песни"
                    value: page.svc.beatPulseEnabled
                    tint: page.red
                    onChanged: (value) => page.svc.beatPulseEnabled = value
                }
                Item {
                    width: parent.width
                    height: 16
                    Text { text: "Зоны подсветки при смене трека:"; color: Qt.rgba(1, 1, 1, 0.8); font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
                    Text {
                        objectName: "glyphZoneCount"
                        anchors.right: parent.right
                        text: page.svc.pulseZones.length + " выбрано"
                        color: page.red
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: ctl.zones
                        Rectangle {
                            id: zone
                            objectName: "glyphZone_" + modelData.id
                            readonly property bool active: page.svc.pulseZones.indexOf(modelData.id) >= 0
                            width: zRow.implicitWidth + 20
                            height: 30
                            radius: 15
                            color: active ? Qt.rgba(0.84, 0.1, 0.13, 0.15) : Qt.rgba(1, 1, 1, 0.04)
                            border.width: 1
                            border.color: active ? page.red : Qt.rgba(1, 1, 1, 0.1)
                            Behavior on color { ColorAnimation { duration: 150 } }
                            Row {
                                id: zRow
                                anchors.centerIn: parent
                                spacing: 6
                                SettingsIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: zone.active ? "check_circle" : "qrc:/sorvane/icons/onboarding/circle.svg"
                                    size: 13
                                    color: zone.active ? page.red : Qt.rgba(1, 1, 1, 0.4)
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.label
                                    color: zone.active ? "white" : Qt.rgba(1, 1, 1, 0.5)
                                    font.family: ShellAppearance.fontFamily
                                    font.pixelSize: 11
                                    font.weight: zone.active ? Font.Bold : Font.Normal
                                }
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.svc.toggleZone(modelData.id) }
                        }
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    ActionButton { objectName: "glyphTestFlash"; label: "Тестовая вспышка глифов"; icon: "bolt"; onTapped: page.svc.runHook("testFlash") }
                    ActionButton { objectName: "glyphLightAll"; label: "Зажечь всё"; icon: "bulb_fill"; onTapped: page.svc.runHook("lightAll") }
                    ActionButton { objectName: "glyphTurnOff"; label: "Потушить"; icon: "close"; onTapped: page.svc.runHook("turnOff") }
                }
            }
        }

        // 5. background work on the phone
        SettingsGroup {
            title: "Фоновая работа и разрешения Nothing OS"
            description: "Для непрерывного воспроизведения музыки и анимации глифов при заблокированном экране Nothing OS требует отключить оптимизацию батареи."
            Column {
                width: parent.width
                spacing: 12
                PermissionRow {
                    objectName: "glyphBattery"
                    icon: "battery"
                    title: "Фоновый режим без ограничений"
                    subtitle: "Разрешить работу Sorvane и Glyph при выключенном экране"
                    action: "Разрешить"
                    onTapped: page.svc.requestBatteryOptimization()
                }
                PermissionRow {
                    objectName: "glyphSystemSettings"
                    icon: "gear"
                    title: "Настройки Glyph в системе"
                    subtitle: "Убедитесь, что глифы включены в настройках Nothing OS"
                    action: "Открыть"
                    onTapped: page.svc.openGlyphSettings()
                }
            }
        }

        // 6. the matrix panel
        SettingsGroup {
            title: "LED Matrix Дисплей (Матричный экран)"
            description: "Управление точечной светодиодной панелью Nothing (Phone 3a Pro / Matrix / 13x13 и 25x25 LED). Выводит бегущую строку названия трека и эквалайзер."
            Column {
                width: parent.width
                spacing: 10
                Rectangle {
                    width: badgeRow.implicitWidth + 16
                    height: 22
                    radius: 6
                    color: Qt.rgba(0.84, 0.1, 0.13, 0.14)
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 6
                        SettingsIcon { name: "phone"; size: 12; color: page.red; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: "ПОДДЕРЖКА PHONE 3/3a PRO & ИНТЕРАКТИВНЫЙ ПРЕВЬЮ"; color: page.red; font.pixelSize: 9; font.weight: Font.Bold; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                SettingsToggleRow {
                    objectName: "glyphMarqueeRow"
                    title: "Бегущая строка (Marquee)"
                    subtitle: "Выводить название трека и артиста бегущей строкой на матрице при старте песни"
                    value: page.svc.matrixMarqueeEnabled
                    tint: page.red
                    onChanged: (value) => page.svc.matrixMarqueeEnabled = value
                }
                SettingsToggleRow {
                    objectName: "glyphVisualizerRow"
                    title: "Матричный эквалайзер / визуализатор"
                    subtitle: "Анимированные столбики громкости и ритма на точечном LED экране"
                    value: page.svc.matrixVisualizerEnabled
                    tint: page.red
                    onChanged: (value) => page.svc.matrixVisualizerEnabled = value
                }
                Loader {
                    width: parent.width
                    // Made anew whenever the group shows again: the animation starts from its beginning.
                    active: page.svc.enabled
                    sourceComponent: GlyphDotMatrixPreview { width: parent ? parent.width : 0; host: page.host }
                }
            }
        }

        // 7. the phones
        SettingsGroup {
            title: "Семейство Nothing и кодовые имена"
            description: "Аппаратная поддержка устройств экосистемы Nothing OS в Sorvane:"
            Column {
                width: parent.width
                spacing: 0
                Repeater {
                    model: ctl.models
                    Column {
                        width: parent.width
                        Rectangle { visible: index > 0; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }
                        Rectangle {
                            objectName: "glyphModel_" + index
                            width: parent.width
                            height: 52
                            radius: 8
                            color: modelData.current ? Qt.rgba(0.84, 0.1, 0.13, 0.08) : "transparent"
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 8
                                anchors.rightMargin: 8
                                spacing: 10
                                SettingsIcon {
                                    name: modelData.current ? "check_circle" : "qrc:/sorvane/icons/onboarding/circle.svg"
                                    size: 16
                                    color: modelData.current ? page.red : Qt.rgba(1, 1, 1, 0.35)
                                }
                                Column {
                                    Layout.fillWidth: true
                                    spacing: 3
                                    Row {
                                        spacing: 8
                                        Text {
                                            text: modelData.model
                                            color: "white"
                                            font.family: ShellAppearance.fontFamily
                                            font.pixelSize: 12
                                            font.weight: modelData.current ? Font.Bold : Font.DemiBold
                                        }
                                        Rectangle {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: code.implicitWidth + 10; height: 16; radius: 4
                                            color: modelData.current ? Qt.rgba(0.84, 0.1, 0.13, 0.25) : Qt.rgba(1, 1, 1, 0.08)
                                            Text { id: code; anchors.centerIn: parent; text: modelData.code; color: Qt.rgba(1, 1, 1, 0.7); font.family: "monospace"; font.pixelSize: 9 }
                                        }
                                    }
                                    Text { text: modelData.description; color: Qt.rgba(1, 1, 1, 0.42); font.family: ShellAppearance.fontFamily; font.pixelSize: 10 }
                                }
                                Rectangle {
                                    visible: modelData.current
                                    width: me.implicitWidth + 12; height: 18; radius: 5
                                    color: Qt.rgba(0.11, 0.72, 0.33, 0.2)
                                    Text { id: me; anchors.centerIn: parent; text: "ЭТО УСТРОЙСТВО"; color: "#1DB954"; font.pixelSize: 9; font.weight: Font.Bold }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Sorvane

// The plug-ins page: the manifests the plug-in manager found, each checked against the
// application's version and switched on or off; the folder opened and rescanned. Russian only.
Column {
    id: page
    objectName: "settingsPluginsPage"
    property var dialog
    property var host
    readonly property var mgr: ctl.manager
    readonly property color green: "#1DB954"
    spacing: 12

    PluginsPageController { id: ctl }

    component Button: Rectangle {
        id: button
        property string label
        property string icon
        signal tapped()
        height: 34
        radius: 9
        color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.07)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        Row {
            anchors.centerIn: parent
            spacing: 7
            SettingsIcon { name: button.icon; size: 14; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: "white"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
        MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: button.tapped() }
    }

    // The header card.
    Rectangle {
        width: parent.width
        height: head.implicitHeight + 32
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Column {
            id: head
            x: 16; y: 16
            width: parent.width - 32
            spacing: 12
            Row {
                spacing: 12
                Rectangle {
                    width: 40; height: 40; radius: 11
                    color: Qt.rgba(0.11, 0.72, 0.33, 0.18)
                    SettingsIcon { anchors.centerIn: parent; name: "puzzle"; size: 20; color: page.green }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Text {
                        text: "Система плагинов и модов"
                        color: "white"
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "pluginsCounts"
                        text: "Активно: " + page.mgr.activePluginsCount + " из " + page.mgr.plugins.length
                              + " • Версия Sorvane: " + page.mgr.appVersion
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 11
                    }
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Плагины позволяют расширять Sorvane: добавлять новые источники музыки, стили оформления, визуализаторы и инструменты. Система автоматически проверяет совместимость версий и защищает приложение от сбоев при обновлениях."
                color: Qt.rgba(1, 1, 1, 0.6)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 11
                lineHeight: 1.2
            }
            RowLayout {
                width: parent.width
                spacing: 10
                Button {
                    objectName: "pluginsOpenFolder"
                    Layout.fillWidth: true
                    label: "Открыть папку плагинов"
                    icon: "folder_open"
                    onTapped: { const m = ctl.openFolder(); if (m !== "" && page.host) page.host.showMessage(m, false); }
                }
                Button {
                    objectName: "pluginsReload"
                    Layout.fillWidth: true
                    label: "Обновить список"
                    icon: "refresh"
                    onTapped: page.mgr.reload()
                }
            }
        }
    }

    Text {
        text: "Установленные плагины"
        color: "white"
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    Rectangle {
        objectName: "pluginsEmpty"
        visible: page.mgr.plugins.length === 0
        width: parent.width
        height: 70
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.03)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.06)
        Text {
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Плагины не найдены. Поместите папки с модами в папку плагинов."
            color: Qt.rgba(1, 1, 1, 0.45)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
        }
    }

    Repeater {
        model: page.mgr.plugins
        Rectangle {
            id: card
            objectName: "pluginCard_" + index
            readonly property bool compatible: modelData.compatible
            readonly property bool on: modelData.enabled && compatible
            width: page.width
            height: cardRow.implicitHeight + 24
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.035)
            border.width: 1
            border.color: !compatible ? Qt.rgba(0.9, 0.25, 0.25, 0.7) : on ? Qt.rgba(0.11, 0.72, 0.33, 0.6) : Qt.rgba(1, 1, 1, 0.08)
            RowLayout {
                id: cardRow
                x: 14; y: 12
                width: parent.width - 28
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 36; Layout.preferredHeight: 36; radius: 10
                    color: Qt.rgba(0.11, 0.72, 0.33, 0.15)
                    SettingsIcon { anchors.centerIn: parent; name: "puzzle"; size: 18; color: page.green }
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 4
                    Flow {
                        width: parent.width
                        spacing: 6
                        Text {
                            text: modelData.name
                            color: "white"
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.Bold
                        }
                        Rectangle {
                            width: ver.implicitWidth + 10; height: 17; radius: 5
                            color: Qt.rgba(1, 1, 1, 0.08)
                            Text { id: ver; anchors.centerIn: parent; text: "v" + modelData.version; color: Qt.rgba(1, 1, 1, 0.7); font.pixelSize: 10 }
                        }
                        Rectangle {
                            objectName: "pluginIncompatible_" + index
                            visible: !card.compatible
                            width: need.implicitWidth + 10; height: 17; radius: 5
                            color: Qt.rgba(0.9, 0.25, 0.25, 0.2)
                            Text {
                                id: need
                                anchors.centerIn: parent
                                text: "Требуется Sorvane " + modelData.minAppVersion + "+"
                                color: "#FF6B6B"
                                font.pixelSize: 10
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                    Text {
                        objectName: "pluginDescription_" + index
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: modelData.description !== "" ? modelData.description : "Автор: " + modelData.author
                        color: Qt.rgba(1, 1, 1, 0.5)
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 11
                    }
                }
                SettingsSwitch {
                    objectName: "pluginSwitch_" + index
                    checked: card.on
                    enabled: card.compatible
                    opacity: enabled ? 1 : 0.4
                    tint: page.green
                    onToggled: (value) => { if (card.compatible) page.mgr.toggle(modelData.id, value); }
                }
            }
        }
    }
}

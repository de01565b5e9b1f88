import QtQuick
import Sorvane

// The language page: Russian or English for the whole interface, switched at once.
Column {
    id: page
    objectName: "settingsLanguagePage"
    property var dialog
    property var host
    spacing: 12

    SettingsGroup {
        title: ShellLanguage.pick("Выбор языка", "Language Selection")
        description: ShellLanguage.pick("Выберите язык интерфейса. Все вкладки, навигация, плеер и диалоги обновятся мгновенно.",
                                        "Select interface language. All tabs, navigation, controls, and dialogs update immediately.")
        Column {
            width: parent.width
            spacing: 10
            Repeater {
                model: SettingsRules.languageOptions(ShellLanguage.isEn)
                Rectangle {
                    id: card
                    readonly property bool current: (ShellLanguage.isEn ? "en" : "ru") === modelData.language
                    objectName: "languageOption_" + modelData.language
                    width: parent.width
                    height: 64
                    radius: 12
                    color: current ? Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.12)
                                   : "#16161A"
                    border.width: current ? 2 : 1
                    border.color: current ? ShellAppearance.accent : Qt.rgba(1, 1, 1, 0.07)
                    Behavior on color { ColorAnimation { duration: 200 } }
                    Behavior on border.color { ColorAnimation { duration: 200 } }
                    // Drawn, not the flag's emoji: many desktops have no emoji font.
                    SvgIcon {
                        id: flag
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 20
                        source: "qrc:/sorvane/icons/settings/flag_" + (modelData.language === "ru" ? "ru" : "gb") + ".svg"
                    }
                    Column {
                        anchors.left: flag.right
                        anchors.leftMargin: 14
                        anchors.right: mark.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.StyledText
                            text: "<b>" + modelData.title + "</b> <font color='"
                                  + (card.current ? ShellAppearance.accent : "#8a8a92") + "'>(" + modelData.nativeName + ")</font>"
                            color: card.current ? "white" : Qt.rgba(1, 1, 1, 0.85)
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 13
                        }
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: modelData.subtitle
                            color: Qt.rgba(1, 1, 1, 0.45)
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 11
                        }
                    }
                    Rectangle {
                        id: mark
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        radius: 11
                        color: card.current ? ShellAppearance.accent : "transparent"
                        border.width: card.current ? 0 : 1.5
                        border.color: Qt.rgba(1, 1, 1, 0.3)
                        Behavior on color { ColorAnimation { duration: 200 } }
                        SettingsIcon {
                            anchors.centerIn: parent
                            visible: card.current
                            name: "check"
                            size: 13
                            color: ShellAppearance.luminance(ShellAppearance.accent) > 0.55 ? "#101014" : "white"
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: LocaleService.select(modelData.language)
                    }
                }
            }
        }
    }
    Rectangle {
        width: parent.width
        height: note.implicitHeight + 22
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.035)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.06)
        SettingsIcon {
            id: infoIcon
            x: 12
            y: 12
            name: "info"
            size: 15
            color: Qt.rgba(1, 1, 1, 0.55)
        }
        Text {
            id: note
            anchors.left: infoIcon.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.WordWrap
            text: ShellLanguage.pick("Названия треков, имена исполнителей, обложки и тексты песен сохраняются на языке оригинального сервиса.",
                                     "Song titles, artist names, albums, and lyrics remain in their original source language.")
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
    }
}

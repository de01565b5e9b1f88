import QtQuick
import Sorvane

// The local files page: the library's track count, adding a folder (scanned with its subfolders)
// or chosen files to the local library, and the supported formats.
Column {
    id: page
    objectName: "settingsLocalFilesPage"
    property var dialog
    property var host
    readonly property alias controller: ctl
    spacing: 12

    LocalFilesPageController {
        id: ctl
        onMessage: (text, ok) => { if (page.host) page.host.showMessage(text, ok); }
    }

    Item { width: 1; height: 6 }
    Rectangle {
        width: parent.width
        height: headerTexts.implicitHeight + 32
        radius: 14
        color: "#17171B"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.06)
        Column {
            id: headerTexts
            x: 18
            y: 16
            width: parent.width - 36 - countBadge.width - 12
            spacing: 5
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: ShellLanguage.pick("Своя музыка (Файлы на ПК)", "Local Music (Files on PC)")
                color: "white"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: ShellLanguage.pick("Воспроизведение вашей локальной музыки, MP3, FLAC и альбомов прямо с жестких дисков ПК.",
                                         "Direct playback of your local audio tracks, MP3s, FLAC and music albums from PC drives.")
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
            }
        }
        Rectangle {
            id: countBadge
            objectName: "localTrackCount"
            property alias text: countText.text
            anchors.right: parent.right
            anchors.rightMargin: 18
            y: 18
            width: countText.implicitWidth + 16
            height: countText.implicitHeight + 8
            radius: 8
            color: Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.15)
            Text {
                id: countText
                anchors.centerIn: parent
                text: ctl.trackCount + ShellLanguage.pick(" треков", " tracks")
                color: ShellAppearance.accent
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                font.weight: Font.Bold
            }
        }
    }
    Row {
        spacing: 10
        ShellTextButton {
            objectName: "settingsAddFolder"
            kind: "filled"
            leadingIcon: "settings/folder_plus"
            busy: ctl.busy
            text: ShellLanguage.pick("Добавить папку с музыкой...", "Add Music Folder...")
            onClicked: ctl.requestAddFolder()
        }
        ShellTextButton {
            objectName: "settingsAddFiles"
            kind: "outlined"
            leadingIcon: "settings/file_plus"
            enabled: !ctl.busy
            text: ShellLanguage.pick("Выбрать аудиофайлы...", "Select Audio Files...")
            onClicked: ctl.requestAddFiles()
        }
    }
    Rectangle {
        width: parent.width
        height: formats.implicitHeight + 28
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.03)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.06)
        Column {
            id: formats
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10
            Text {
                text: ShellLanguage.pick("Поддерживаемые форматы аудио", "Supported Audio Formats")
                color: Qt.rgba(1, 1, 1, 0.8)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: SettingsRules.localFormatChips()
                    Rectangle {
                        width: chipText.implicitWidth + 18
                        height: 26
                        radius: 13
                        color: Qt.rgba(1, 1, 1, 0.06)
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: modelData
                            color: Qt.rgba(1, 1, 1, 0.75)
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
    }
}

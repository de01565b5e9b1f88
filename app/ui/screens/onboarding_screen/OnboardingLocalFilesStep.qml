import QtQuick
import Sorvane

// Step 3: the local library card, folder and file import, and the two scan switches.
Flickable {
    id: step
    property var setup
    readonly property var ctl: setup.controller
    readonly property var playerUi: ctl.playerUi
    readonly property bool hasTracks: ctl.localTrackCount > 0

    contentWidth: width
    contentHeight: content.implicitHeight + 64
    clip: true
    // Bounces at its ends.
    boundsBehavior: Flickable.DragAndOvershootBounds

    Column {
        id: content
        width: Math.min(680, step.width - 48)
        x: (step.width - width) / 2
        y: 32
        spacing: 0

        Text {
            width: parent.width
            text: ShellLanguage.pick("Локальные файлы и хранилище", "Local Audio & Storage")
            color: "white"
            font.family: step.setup.fontFamily
            font.pixelSize: 22
            font.bold: true
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            text: ShellLanguage.pick("Импортируйте музыку с вашего ПК, управляйте локальным хранилищем и форматами аудио.",
                          "Import your local music library from PC, manage offline storage, and configure audio formats.")
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: step.setup.fontFamily
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 22 }

        Rectangle {
            objectName: "libraryCard"
            width: parent.width
            height: 96
            radius: 18
            color: "#0F0F13"
            border.width: step.hasTracks ? 1.5 : 1
            border.color: step.hasTracks ? ShellAppearance.colorWithAlpha(step.ctl.accent, 0.5) : Qt.rgba(1, 1, 1, 0.1)
            Rectangle {
                id: folderTile
                width: 52; height: 52; radius: 14
                anchors.left: parent.left; anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                color: step.hasTracks ? ShellAppearance.colorWithAlpha(step.ctl.accent, 0.14) : Qt.rgba(1, 1, 1, 0.05)
                OnboardingIcon {
                    anchors.centerIn: parent
                    name: "folder"
                    size: 26
                    color: step.hasTracks ? step.ctl.accent : Qt.rgba(1, 1, 1, 0.45)
                }
            }
            Column {
                anchors.left: folderTile.right; anchors.leftMargin: 16
                anchors.right: parent.right; anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Text {
                    text: ShellLanguage.pick("Моя библиотека треков", "My Music Library")
                    color: "white"
                    font.family: step.setup.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                }
                Text {
                    objectName: "libraryCountLine"
                    text: step.ctl.libraryCountLine
                    color: step.hasTracks ? step.ctl.accent : Qt.rgba(1, 1, 1, 0.45)
                    font.family: step.setup.fontFamily
                    font.pixelSize: 12
                    font.weight: step.hasTracks ? Font.DemiBold : Font.Normal
                }
            }
        }
        Item { width: 1; height: 14 }

        Row {
            spacing: 10
            OnboardingButton {
                objectName: "addFolderButton"
                kind: "filled"
                fill: step.ctl.buttonColor
                fillText: step.ctl.buttonTextColor
                leadingIcon: "folder_plus"
                text: ShellLanguage.pick("Добавить папку", "Add Music Folder")
                busy: step.ctl.importRunning
                fontFamily: step.setup.fontFamily
                onClicked: step.ctl.importFolder()
            }
            OnboardingButton {
                objectName: "chooseFilesButton"
                kind: "outlined"
                leadingIcon: "note"
                text: ShellLanguage.pick("Выбрать файлы", "Choose Audio Files")
                busy: step.ctl.importRunning
                fontFamily: step.setup.fontFamily
                onClicked: step.ctl.importFiles()
            }
        }
        Item { width: 1; height: 16 }

        Row {
            spacing: 8
            OnboardingIcon { name: "check_circle"; size: 15; color: Qt.rgba(1, 1, 1, 0.5); anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: ShellLanguage.pick("Поддерживаемые форматы: MP3, FLAC, WAV, AAC/M4A, OPUS, OGG, ALAC, APE",
                              "Supported audio codecs: MP3, FLAC, WAV, AAC/M4A, OPUS, OGG, ALAC, APE")
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: step.setup.fontFamily
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Item { width: 1; height: 22 }

        Column {
            width: parent.width
            spacing: 12
            OnboardingToggleRow {
                width: parent.width
                title: ShellLanguage.pick("Рекурсивное сканирование подпапок", "Recursive Subfolder Scan")
                description: ShellLanguage.pick("Искать аудиофайлы во всех вложенных подпапках выбранного каталога",
                                     "Scan all nested subdirectories when picking a music directory")
                icon: "folder_plus"
                value: step.playerUi.recursiveFolderScan
                fontFamily: step.setup.fontFamily
                onToggled: v => step.ctl.setSwitch("sorvane_recursive_folder_scan", v)
            }
            OnboardingToggleRow {
                width: parent.width
                title: ShellLanguage.pick("Автосканирование при запуске", "Auto-rescan library on launch")
                description: ShellLanguage.pick("Автоматически проверять появление новых треков при открытии Sorvane",
                                     "Check for newly added audio tracks automatically on app start")
                icon: "refresh_circle"
                value: step.playerUi.autoRescanOnLaunch
                fontFamily: step.setup.fontFamily
                onToggled: v => step.ctl.setSwitch("sorvane_auto_rescan_on_launch", v)
            }
        }
    }
}

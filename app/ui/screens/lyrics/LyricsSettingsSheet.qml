import QtQuick
import QtQuick.Controls
import Sorvane

// Where the lyrics come from and how they are timed, with the lyrics size, the preferred provider,
// the timing offset, the vocal parts split, an import and a new search.
Popup {
    id: sheet
    objectName: "lyricsSettingsSheet"

    readonly property alias controller: ctl
    readonly property color accent: "#2ED970"
    readonly property string family: ShellAppearance.fontFamily

    function show() { open(); }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 24 : 440)
    modal: true
    dim: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle {
        color: Qt.rgba(0.09, 0.09, 0.11, 0.97)
        radius: 22
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    LyricsSettingsController {
        id: ctl
        onImported: if (sheet.opened) sheet.close()
    }

    component Label2: Text {
        font.family: sheet.family
        color: "white"
        font.pixelSize: Math.round(14)
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
    component Card: Rectangle {
        width: parent ? parent.width : 0
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.06)
    }

    contentItem: Column {
        spacing: 14

        // header
        Item {
            width: parent.width
            height: 34
            Rectangle {
                id: badge
                width: 34
                height: 34
                radius: 17
                color: Qt.rgba(0.18, 0.85, 0.44, 0.18)
                SvgIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    source: "qrc:/sorvane/icons/now_playing/lyrics.svg"
                    color: sheet.accent
                }
            }
            Label2 {
                objectName: "lyricsSettingsTitle"
                anchors.left: badge.right
                anchors.leftMargin: 12
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: ShellLanguage.pick("Параметры текста песни", "Lyrics Settings")
                font.pixelSize: Math.round(18)
                font.weight: Font.Bold
            }
            ShellIconButton {
                id: closeButton
                objectName: "lyricsSettingsClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 30
                iconSize: 14
                icon: "close"
                iconColor: "white"
                fillColor: Qt.rgba(1, 1, 1, 0.06)
                hoverFill: Qt.rgba(1, 1, 1, 0.12)
                pressedFill: Qt.rgba(1, 1, 1, 0.18)
                onClicked: sheet.close()
            }
        }

        // source
        Card {
            height: 64
            SvgIcon {
                id: srcIcon
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: "qrc:/sorvane/icons/music_notes.svg"
                color: Qt.rgba(1, 1, 1, 0.8)
            }
            Column {
                anchors.left: srcIcon.right
                anchors.leftMargin: 12
                anchors.right: kindBadge.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    text: ShellLanguage.pick("Источник текста", "Lyrics Provider")
                    font.family: sheet.family
                    font.pixelSize: Math.round(11.5)
                    color: Qt.rgba(1, 1, 1, 0.55)
                }
                Row {
                    width: parent.width
                    spacing: 6
                    Label2 {
                        objectName: "lyricsSourceName"
                        width: Math.min(implicitWidth, parent.width - (ring.visible ? 18 : 0))
                        text: ctl.sourceName
                    }
                    ProgressRingView {
                        id: ring
                        visible: ctl.isLoading
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        color: sheet.accent
                        progress: 0.75
                        RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: ring.visible }
                    }
                }
            }
            Rectangle {
                id: kindBadge
                objectName: "lyricsKindBadge"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                readonly property color tone: ctl.kind === 0 ? sheet.accent : (ctl.kind === 1 ? "white" : "#FF9F43")
                height: 24
                width: kindText.implicitWidth + 18
                radius: 12
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
                border.width: 1
                border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.4)
                Text {
                    id: kindText
                    anchors.centerIn: parent
                    text: ctl.kindText
                    font.family: sheet.family
                    font.pixelSize: Math.round(11.5)
                    font.weight: Font.DemiBold
                    color: kindBadge.tone
                }
            }
        }

        // lyrics size
        Column {
            width: parent.width
            spacing: 4
            Item {
                width: parent.width
                height: 22
                SvgIcon { id: sizeIcon; anchors.verticalCenter: parent.verticalCenter; width: 16; height: 16; source: "qrc:/sorvane/icons/list_indent.svg"; color: Qt.rgba(1, 1, 1, 0.7) }
                Label2 {
                    anchors.left: sizeIcon.right
                    anchors.leftMargin: 8
                    anchors.right: sizeValue.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: ShellLanguage.pick("Размер шрифта текста", "Lyrics Font Size")
                }
                Row {
                    id: sizeValue
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Text {
                        visible: Math.abs(ctl.lyricsFontScale - 1) > 0.01
                        text: ShellLanguage.pick("Сброс", "Reset")
                        font.family: sheet.family
                        font.pixelSize: Math.round(12.5)
                        font.underline: true
                        color: Qt.rgba(1, 1, 1, 0.7)
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.setFontScale(1) }
                    }
                    Text {
                        objectName: "lyricsScaleValue"
                        text: Math.round(ctl.lyricsFontScale * 100) + "%"
                        font.family: "Adwaita Sans"
                        font.pixelSize: Math.round(14)
                        font.bold: true
                        color: sheet.accent
                    }
                }
            }
            SheetSlider {
                width: parent.width
                fillColor: sheet.accent
                from: 0.7
                to: 1.6
                stepSize: 0.05
                value: Math.max(0.7, Math.min(1.6, ctl.lyricsFontScale))
                onMoved: ctl.setFontScale(value)
            }
        }

        // preferred provider
        Column {
            width: parent.width
            spacing: 8
            Label2 { text: ShellLanguage.pick("Выбор провайдера текста", "Preferred Lyrics Provider") }
            Row {
                spacing: 8
                Repeater {
                    model: [["spicy", ShellLanguage.pick("Spicy Lyrics ★ Рекомендуемое", "Spicy Lyrics ★ Recommended")],
                            ["auto", ShellLanguage.pick("Авто", "Auto")]]
                    Rectangle {
                        readonly property bool selected: modelData[0] === (ctl.preferredProvider.length > 0 ? ctl.preferredProvider : "auto")
                        objectName: "providerChip_" + modelData[0]
                        height: 32
                        width: chipText.implicitWidth + 26
                        radius: 16
                        color: selected ? Qt.rgba(0.18, 0.85, 0.44, 0.16) : Qt.rgba(1, 1, 1, 0.05)
                        border.width: selected ? 1.5 : 1
                        border.color: selected ? sheet.accent : Qt.rgba(1, 1, 1, 0.12)
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: modelData[1]
                            font.family: sheet.family
                            font.pixelSize: Math.round(12.5)
                            font.bold: parent.selected
                            color: parent.selected ? sheet.accent : "white"
                        }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.choose(modelData[0]) }
                    }
                }
            }
        }

        // timing offset
        Column {
            width: parent.width
            spacing: 4
            Item {
                width: parent.width
                height: 22
                Label2 {
                    anchors.left: parent.left
                    anchors.right: offsetValue.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: ShellLanguage.pick("Смещение тайминга (сдвиг)", "Timing Offset")
                }
                Row {
                    id: offsetValue
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Text {
                        visible: ctl.timeOffsetMs !== 0
                        text: ShellLanguage.pick("Сброс", "Reset")
                        font.family: sheet.family
                        font.pixelSize: Math.round(12.5)
                        font.underline: true
                        color: Qt.rgba(1, 1, 1, 0.7)
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.setOffset(0) }
                    }
                    Text {
                        objectName: "lyricsOffsetValue"
                        text: ctl.offsetText
                        font.family: "Adwaita Sans"
                        font.pixelSize: Math.round(14)
                        font.bold: true
                        color: sheet.accent
                    }
                }
            }
            SheetSlider {
                width: parent.width
                fillColor: sheet.accent
                from: -1500
                to: 1500
                stepSize: 50
                value: Math.max(-1500, Math.min(1500, ctl.timeOffsetMs))
                onMoved: ctl.setOffset(value)
            }
        }

        // vocal parts
        Card {
            height: 62
            SvgIcon {
                id: vocalIcon
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: "qrc:/sorvane/icons/now_playing/vocal_parts.svg"
                color: Qt.rgba(1, 1, 1, 0.8)
            }
            Column {
                anchors.left: vocalIcon.right
                anchors.leftMargin: 12
                anchors.right: vocalSwitch.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Label2 { width: parent.width; text: ShellLanguage.pick("Разделение партий вокала", "Vocal Parts Separation") }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: ShellLanguage.pick("Второй голос и бэк-вокал справа", "Backing vocals aligned to the right")
                    font.family: sheet.family
                    font.pixelSize: Math.round(11.5)
                    color: Qt.rgba(1, 1, 1, 0.55)
                }
            }
            // The app's own switch, as in its dialogs (not the toolkit's stock one).
            PlaylistToggle {
                id: vocalSwitch
                objectName: "dualVocalSwitch"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                checked: ctl.splitDualVocals
                onToggled: ctl.toggleDualVocals()
            }
        }

        // import and refresh
        Row {
            width: parent.width
            spacing: 10
            LyricsPillButton {
                objectName: "lyricsImportButton"
                width: (parent.width - 10) / 2
                icon: "qrc:/sorvane/icons/folder.svg"
                text: ShellLanguage.pick("Загрузить .lrc", "Import .lrc")
                onClicked: ctl.importFile()
            }
            LyricsPillButton {
                objectName: "lyricsRefreshButton"
                width: (parent.width - 10) / 2
                icon: "qrc:/sorvane/icons/refresh.svg"
                text: ShellLanguage.pick("Обновить", "Refresh")
                onClicked: { ctl.refresh(); sheet.close(); }
            }
        }
    }
}

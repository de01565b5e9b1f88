import QtQuick
import QtQuick.Controls
import Sorvane

// The offline button of the view: a ring on a green glow while the track downloads, a green mark
// once it is stored. A press downloads; on a stored track it asks before deleting the copy, as the
// player bar does (deleting at a single press lost downloads to stray clicks).
ShellButtonBase {
    id: root

    property var track
    property bool compact: false
    readonly property alias state_: download
    readonly property real box: compact ? 30 : 36
    readonly property real glyph: compact ? 15 : 18
    readonly property color green: "#2ED970"

    implicitWidth: box
    implicitHeight: box
    // The user's own files have nothing to download: the button stays in its place, disabled.
    enabled: download.downloadable
    opacity: enabled ? 1 : 0.3
    // A running download takes no press, but its tooltip still tells the progress.
    activatable: !download.downloading
    tooltipShown: hover.hovered
    tooltip: download.downloaded ? ShellLanguage.pick("Скачано на диск", "Downloaded to disk")
           : download.downloading ? ShellLanguage.pick("Загрузка ", "Downloading ") + Math.floor(download.progress * 100) + "%"
           : ShellLanguage.pick("Скачать трек", "Download track")
    focusRingTarget: circle
    focusRingRadius: circle.radius
    onClicked: download.press()

    MiniDownloadState {
        id: download
        track: root.track || null
        onConfirmDeleteRequested: confirm.open()
        onDownloadStarted: DownloadFlight.fly(root, root.track)
    }

    LazyGlow {
        anchors.fill: circle
        shown: download.downloading
        glowRadius: root.compact ? 8 : 10
        cornerRadius: width / 2 + glowRadius
        color: Qt.rgba(0.18, 0.85, 0.44, 0.35)
    }
    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        color: download.downloaded ? "transparent"
             : download.downloading ? Qt.rgba(0.18, 0.85, 0.44, 0.28) : Qt.rgba(1, 1, 1, 0.08)
        border.width: download.downloaded ? 0 : 1.2
        border.color: download.downloading ? root.green : Qt.rgba(1, 1, 1, 0.22)
    }
    ProgressRing {
        id: ring
        anchors.centerIn: parent
        width: root.compact ? 14 : 16
        height: width
        visible: download.downloading
        strokeWidth: 2
        color: root.green
        trackColor: "transparent"
        indeterminate: !(download.progress > 0)
        value: download.progress
        RotationAnimator on rotation {
            running: ring.visible && ring.indeterminate
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
    SvgIcon {
        anchors.centerIn: parent
        visible: !download.downloading
        width: root.glyph
        height: root.glyph
        source: download.downloaded ? "qrc:/sorvane/icons/now_playing/check.svg" : "qrc:/sorvane/icons/player/download_line.svg"
        color: download.downloaded ? root.green : "white"
    }
    HoverHandler { id: hover }

    Popup {
        id: confirm
        objectName: "nowPlayingDeleteConfirm"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        dim: true
        width: 380
        padding: 22
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        background: Rectangle {
            color: "#16161B"
            radius: 16
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }
        contentItem: Column {
            width: confirm.availableWidth
            spacing: 14
            Text {
                width: parent.width
                text: download.confirmTitle(ShellLanguage.isEn)
                color: "white"
                wrapMode: Text.WordWrap
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                text: download.confirmText(ShellLanguage.isEn)
                color: Qt.rgba(1, 1, 1, 0.72)
                wrapMode: Text.WordWrap
                font.family: ShellAppearance.fontFamily
                font.pointSize: 13.5 * 0.75
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                DialogTextButton {
                    objectName: "npKeepButton"
                    text: ShellLanguage.pick("Оставить", "Keep")
                    textColor: Qt.rgba(1, 1, 1, 0.85)
                    onClicked: confirm.close()
                }
                DialogTextButton {
                    objectName: "npDeleteButton"
                    text: ShellLanguage.pick("Удалить", "Delete")
                    textColor: "#FF5449"
                    onClicked: {
                        download.confirmDelete();
                        confirm.close();
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The bar's offline button: a ring while the track downloads, a green mark once it is stored; a
// press downloads it, or for a stored track asks before deleting the file.
ShellButtonBase {
    id: root
    objectName: "miniDownloadButton"

    property var track
    property bool narrowLayout: false
    readonly property alias state_: download
    readonly property real box: narrowLayout ? 32 : 30
    readonly property real iconSize: narrowLayout ? 18 : 17
    readonly property color green: "#2ED970"
    readonly property color idleColor: ShellAppearance.isBackdropBright ? Qt.rgba(0, 0, 0, 0.6) : Qt.rgba(1, 1, 1, 0.7)

    property bool _ready: false
    Component.onCompleted: _ready = true
    implicitWidth: box
    implicitHeight: box
    // The user's own files have nothing to download: the button stays in its place, disabled.
    enabled: download.downloadable
    opacity: enabled ? 1 : 0.3
    // A running download takes no press, yet its tooltip still tells how far it got.
    activatable: !download.downloading
    tooltip: download.tooltip(ShellLanguage.isEn)
    tooltipShown: hoverProbe.hovered
    focusRingTarget: splash
    focusRingRadius: splash.radius
    onClicked: download.press()

    MiniDownloadState {
        id: download
        track: root.track
        onConfirmDeleteRequested: confirm.open()
        onDownloadStarted: DownloadFlight.fly(root, root.track)
    }

    Rectangle {
        id: splash
        anchors.centerIn: parent
        width: 36
        height: 36
        radius: 18
        color: "white"
        opacity: !download.downloading && root.hovered ? 0.08 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    ProgressRing {
        id: ring
        anchors.centerIn: parent
        width: 15
        height: 15
        visible: download.downloading
        strokeWidth: 2
        color: root.green
        trackColor: Qt.rgba(0.18, 0.85, 0.44, 0.18)
        indeterminate: !download.ringDeterminate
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
        id: icon
        anchors.centerIn: parent
        width: root.iconSize
        height: root.iconSize
        visible: !download.downloading
        source: download.downloaded ? "qrc:/sorvane/icons/player/download_done.svg"
                                    : "qrc:/sorvane/icons/player/download_line.svg"
        color: download.downloaded ? root.green : root.idleColor
        onSourceChanged: if (root._ready) pop.restart()
        NumberAnimation {
            id: pop
            target: icon
            property: "scale"
            from: 0.5
            to: 1
            duration: 200
            easing.type: Easing.OutBack
        }
    }

    HoverHandler { id: hoverProbe }

    Popup {
        id: confirm
        objectName: "downloadDeleteConfirm"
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
                lineHeight: 1.2
                font.family: ShellAppearance.fontFamily
                font.pointSize: 13.5 * 0.75
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                DialogTextButton {
                    objectName: "keepButton"
                    text: ShellLanguage.pick("Оставить", "Keep")
                    textColor: Qt.rgba(1, 1, 1, 0.85)
                    onClicked: confirm.close()
                }
                DialogTextButton {
                    objectName: "deleteButton"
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

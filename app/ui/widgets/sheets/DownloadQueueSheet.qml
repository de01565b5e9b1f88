import QtQuick
import QtQuick.Controls
import Sorvane

// The offline downloads: the running one with its progress, the waiting ones and the finished,
// failed and cancelled ones until cleared. Reads the offline store at every change and acts on it.
Popup {
    id: sheet
    objectName: "downloadQueueSheet"

    readonly property alias controller: ctl
    readonly property string family: ShellAppearance.fontFamily
    readonly property color green: "#2ED970"
    readonly property color red: "#FF5449"
    readonly property var place: parent ? PlayerSheetLayout.downloadQueue(parent.width, parent.height)
                                        : ({ topRight: true, top: 44, right: 16, bottom: 16, maxWidth: 520, maxHeight: 680 })

    function show() { open(); }

    parent: Overlay.overlay
    width: parent ? Math.min(place.maxWidth, parent.width) : 520
    height: parent ? Math.min(place.maxHeight, parent.height - 8) : 600
    x: !parent ? 0 : place.topRight ? parent.width - place.right - width : Math.round((parent.width - width) / 2)
    y: !parent ? 0 : place.topRight ? place.top : Math.max(0, parent.height - place.bottom - height)
    modal: true
    focus: true
    dim: true
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.6)
        Accessible.name: "Закрыть очередь"
    }
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    property real entry: 1
    readonly property real eased: 1 - Math.pow(1 - entry, 3)
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: sheet; property: "entry"; from: 0; to: 1; duration: 220 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 220; easing.type: Easing.InCubic }
        NumberAnimation { target: sheet; property: "entry"; from: 1; to: 0; duration: 220 }
    }

    background: Item {
        transform: Scale { origin.x: sheet.width; origin.y: 0; xScale: 0.95 + 0.05 * sheet.eased; yScale: xScale }
        // Solid under the glass: the popover is read over a dimmed page.
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "#111114"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.09)
        }
        GlassPanel {
            anchors.fill: parent
            anchors.margins: 1
            radius: 17
            color: "#111114"
        }
    }

    DownloadQueueSheetController { id: ctl }

    contentItem: Item {
        clip: true
        transform: Scale { origin.x: sheet.width; origin.y: 0; xScale: 0.95 + 0.05 * sheet.eased; yScale: xScale }

        // header
        Item {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            height: 44
            SvgIcon {
                id: headIcon
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                source: "qrc:/sorvane/icons/download_circle.svg"
                color: sheet.green
            }
            Column {
                anchors.left: headIcon.right
                anchors.leftMargin: 12
                anchors.right: headButtons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    spacing: 8
                    Text {
                        objectName: "downloadQueueTitle"
                        text: ShellLanguage.pick("Очередь загрузок", "Download Queue")
                        color: "white"
                        font.family: sheet.family
                        font.pixelSize: 16
                        font.weight: Font.Bold
                    }
                    Rectangle {
                        objectName: "downloadActiveBadge"
                        visible: ctl.activeCount > 0
                        anchors.verticalCenter: parent.verticalCenter
                        width: badgeText.implicitWidth + 12
                        height: 18
                        radius: 9
                        color: sheet.green
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: ctl.activeCount
                            color: "black"
                            font.family: sheet.family
                            font.pixelSize: 11
                            font.weight: Font.Bold
                        }
                    }
                }
                Text {
                    objectName: "downloadSubtitle"
                    width: parent.width
                    text: ctl.subtitle
                    color: Qt.rgba(1, 1, 1, 0.5)
                    elide: Text.ElideRight
                    font.family: sheet.family
                    font.pixelSize: 12
                }
            }
            Row {
                id: headButtons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                ShellTextButton {
                    objectName: "downloadStopAll"
                    visible: ctl.activeCount > 0
                    anchors.verticalCenter: parent.verticalCenter
                    kind: "text"
                    text: ShellLanguage.pick("Отменить", "Stop All")
                    textColor: sheet.red
                    minHeight: 30
                    horizontalPadding: 8
                    fontSize: 12
                    onClicked: snack.show(ctl.stopAll(), 2000)
                }
                ShellIconButton {
                    objectName: "downloadClearHistory"
                    icon: "close"
                    size: 32
                    iconSize: 15
                    iconColor: Qt.rgba(1, 1, 1, 0.7)
                    tooltip: ShellLanguage.pick("Очистить историю", "Clear History")
                    onClicked: {
                        ctl.clearFinished();
                        sheet.close();
                    }
                }
            }
        }

        // body
        Item {
            id: bodyArea
            anchors.top: header.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.top

            Column {
                objectName: "downloadEmpty"
                anchors.centerIn: parent
                width: parent.width - 64
                visible: ctl.rows.length === 0
                spacing: 10
                SvgIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    source: "qrc:/sorvane/icons/sheets/arrow_down_line.svg"
                    color: Qt.rgba(1, 1, 1, 0.25)
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: ShellLanguage.pick("Очередь загрузок пуста", "Download queue is empty")
                    color: Qt.rgba(1, 1, 1, 0.75)
                    font.family: sheet.family
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: ShellLanguage.pick("Нажмите на кнопку загрузки в плеере или плейлисте, чтобы сохранить треки оффлайн",
                                             "Click download on any track or playlist to save it for offline listening")
                    color: Qt.rgba(1, 1, 1, 0.4)
                    font.family: sheet.family
                    font.pixelSize: 12
                }
            }

            ListView {
                id: list
                objectName: "downloadList"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: ctl.rows
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "downloadRow" + index
                    readonly property string status: modelData.status
                    width: list.width
                    height: 64

                    Rectangle {
                        visible: row.index > 0
                        anchors.top: parent.top
                        x: 8
                        width: parent.width - 16
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.06)
                    }
                    Item {
                        id: art
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44
                        height: 44
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: Qt.rgba(1, 1, 1, 0.06)
                            SvgIcon {
                                anchors.centerIn: parent
                                width: 18
                                height: 18
                                source: "qrc:/sorvane/icons/music_note.svg"
                                color: Qt.rgba(1, 1, 1, 0.35)
                            }
                        }
                        NetworkImageView {
                            anchors.fill: parent
                            radius: 8
                            visible: source !== "" && status !== NetworkImageLoader.Error
                            source: row.modelData.artworkUrl
                        }
                    }
                    Column {
                        anchors.left: art.right
                        anchors.leftMargin: 12
                        anchors.right: action.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Row {
                            width: parent.width
                            spacing: 6
                            Text {
                                id: title
                                width: Math.min(implicitWidth, parent.width - 22)
                                text: row.modelData.title
                                color: "white"
                                elide: Text.ElideRight
                                font.family: sheet.family
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                            SourceServiceIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                source: row.modelData.source
                                size: 14
                            }
                        }
                        Text {
                            width: parent.width
                            text: row.modelData.artist
                            color: Qt.rgba(1, 1, 1, 0.5)
                            elide: Text.ElideRight
                            font.family: sheet.family
                            font.pixelSize: 11
                        }
                        Row {
                            visible: row.status === "downloading"
                            width: parent.width
                            spacing: 8
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - percent.implicitWidth - 8
                                height: 3
                                radius: 1.5
                                color: Qt.rgba(0.18, 0.85, 0.44, 0.18)
                                Rectangle {
                                    width: parent.width * Math.max(0, Math.min(1, row.modelData.progress))
                                    height: parent.height
                                    radius: 1.5
                                    color: sheet.green
                                }
                            }
                            Text {
                                id: percent
                                objectName: "downloadPercent"
                                text: row.modelData.statusText
                                color: sheet.green
                                font.family: ShellAppearance.monoFontFamily
                                font.pixelSize: 11
                                font.weight: Font.Bold
                            }
                        }
                        Text {
                            objectName: "downloadStatusLine"
                            visible: row.status === "queued" || row.status === "failed"
                            width: parent.width
                            text: row.modelData.statusText
                            color: row.status === "failed" ? sheet.red : Qt.rgba(1, 1, 1, 0.45)
                            elide: Text.ElideRight
                            font.family: sheet.family
                            font.pixelSize: 11
                        }
                    }
                    ShellIconButton {
                        id: action
                        objectName: "downloadAction"
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        size: 32
                        iconSize: 18
                        readonly property bool running: row.status === "queued" || row.status === "downloading"
                        icon: running ? "qrc:/sorvane/icons/sheets/cancel_circle.svg"
                            : row.status === "completed" ? "qrc:/sorvane/icons/play_circle.svg"
                            : "qrc:/sorvane/icons/sheets/retry_circle.svg"
                        iconColor: row.status === "completed" ? sheet.green : Qt.rgba(1, 1, 1, 0.7)
                        tooltip: running ? ShellLanguage.pick("Отменить", "Cancel")
                               : row.status === "completed" ? ShellLanguage.pick("Слушать оффлайн", "Play offline")
                               : "Повторить"
                        onClicked: {
                            if (running) ctl.cancel(row.modelData.trackId);
                            else if (row.status === "completed") ctl.play(row.modelData.trackId);
                            else ctl.retry(row.modelData.trackId);
                        }
                    }
                }
            }
        }

        // footer
        Item {
            id: footer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 48
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.07) }
            SvgIcon {
                id: folderIcon
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: "qrc:/sorvane/icons/sheets/folder_minus.svg"
                color: Qt.rgba(1, 1, 1, 0.5)
            }
            Text {
                objectName: "downloadFooter"
                anchors.left: folderIcon.right
                anchors.leftMargin: 8
                anchors.right: clearDone.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: ctl.footer
                color: Qt.rgba(1, 1, 1, 0.55)
                elide: Text.ElideRight
                font.family: sheet.family
                font.pixelSize: 11
            }
            ShellTextButton {
                id: clearDone
                objectName: "downloadClearCompleted"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                kind: "text"
                text: ShellLanguage.pick("Очистить завершенные", "Clear completed")
                minHeight: 30
                horizontalPadding: 8
                fontSize: 12
                onClicked: snack.show(ctl.clearFinished(), 2000)
            }
        }

        ShellSnackBar {
            id: snack
            anchors.fill: parent
        }
    }
}

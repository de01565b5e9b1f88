import QtQuick
import QtQuick.Controls
import Sorvane

// A SoundCloud track's comments: beside the page on wide windows, from the bottom on narrow ones.
// Each opening loads afresh and starts ordered by track position; closing drops what it loaded.
Popup {
    id: sheet
    objectName: "commentsSheet"

    readonly property string family: ShellAppearance.fontFamily
    readonly property color orange: "#FF5500"
    property bool side: true
    property var track: null
    readonly property var controller: content.item ? content.item.ctl : null

    function show(t) {
        track = t;
        side = PlayerSheetLayout.commentsAsSideSheet(parent ? parent.width : 1000);
        content.active = false;
        content.active = true;
        open();
    }

    parent: Overlay.overlay
    readonly property real shownX: parent ? parent.width - width : 0
    readonly property real shownY: parent ? parent.height - height : 0
    width: side ? 420 : (parent ? Math.min(parent.width, 760) : 420)
    height: side ? (parent ? parent.height : 600) : (parent ? Math.round(parent.height * 0.82) : 500)
    x: side ? shownX + slide * width : (parent ? Math.round((parent.width - width) / 2) : 0)
    y: side ? 0 : shownY + slide * height
    property real slide: 0
    modal: true
    focus: true
    dim: true
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, sheet.side ? 0.52 : 0.54)
        Accessible.name: "Закрыть комментарии"
    }
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
        NumberAnimation { target: sheet; property: "slide"; from: 1; to: 0; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180 }
        NumberAnimation { target: sheet; property: "slide"; from: sheet.slide; to: 1; duration: 180; easing.type: Easing.InCubic }
    }
    onClosed: content.active = false

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.rightMargin: sheet.side ? -20 : 0
            anchors.bottomMargin: sheet.side ? 0 : -20
            radius: 20
            color: "#0F0F12"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
    }

    contentItem: Loader {
        id: content
        active: false
        sourceComponent: Item {
            id: body
            readonly property alias ctl: ctl
            clip: true

            CommentsSheetController {
                id: ctl
                track: sheet.track
                Component.onCompleted: load()
            }

            // the bottom form's grab bar, which also drags the sheet down to close it
            Rectangle {
                id: grab
                visible: !sheet.side
                anchors.horizontalCenter: parent.horizontalCenter
                y: 10
                width: 36
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.22)
            }
            MouseArea {
                objectName: "commentsDragArea"
                visible: !sheet.side
                anchors.left: parent.left
                anchors.right: parent.right
                height: 24
                property real startY: 0
                onPressed: (mouse) => startY = mapToItem(null, 0, mouse.y).y
                onPositionChanged: (mouse) => {
                    const dy = mapToItem(null, 0, mouse.y).y - startY;
                    sheet.slide = Math.max(0, dy / sheet.height);
                }
                onReleased: {
                    if (sheet.slide > 0.25) sheet.close();
                    else sheet.slide = 0;
                }
            }

            Item {
                id: header
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: sheet.side ? 16 : 24
                height: 50
                Rectangle {
                    id: tile
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    radius: 10
                    color: Qt.rgba(1, 0.33, 0, 0.16)
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        source: "qrc:/sorvane/icons/sheets/comment.svg"
                        color: sheet.orange
                    }
                }
                Column {
                    anchors.left: tile.right
                    anchors.leftMargin: 12
                    anchors.right: buttons.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Row {
                        spacing: 8
                        Text {
                            objectName: "commentsTitle"
                            text: "Комментарии"
                            color: "white"
                            font.family: sheet.family
                            font.pixelSize: 17
                            font.weight: Font.Bold
                        }
                        Rectangle {
                            objectName: "commentsCount"
                            visible: !ctl.isLoading && ctl.count > 0
                            anchors.verticalCenter: parent.verticalCenter
                            width: countText.implicitWidth + 12
                            height: 18
                            radius: 9
                            color: Qt.rgba(1, 0.33, 0, 0.18)
                            Text {
                                id: countText
                                anchors.centerIn: parent
                                text: ctl.count
                                color: sheet.orange
                                font.family: ShellAppearance.monoFontFamily
                                font.pixelSize: 11
                                font.weight: Font.Bold
                            }
                        }
                    }
                    Text {
                        width: parent.width
                        text: sheet.track ? sheet.track.title : ""
                        color: Qt.rgba(1, 1, 1, 0.5)
                        elide: Text.ElideRight
                        font.family: sheet.family
                        font.pixelSize: 12
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    ShellIconButton {
                        objectName: "commentsOrder"
                        visible: !ctl.isLoading && ctl.count > 0
                        size: 32
                        iconSize: 16
                        icon: ctl.byTimestamp ? "qrc:/sorvane/icons/sheets/sort_time.svg" : "qrc:/sorvane/icons/sheets/sort_new.svg"
                        iconColor: sheet.orange
                        tooltip: ctl.byTimestamp ? "Сортировка: по таймкоду" : "Сортировка: новые"
                        onClicked: ctl.toggleOrder()
                    }
                    ShellIconButton {
                        objectName: "commentsReload"
                        size: 32
                        iconSize: 16
                        icon: "refresh"
                        iconColor: Qt.rgba(1, 1, 1, 0.7)
                        tooltip: "Обновить"
                        onClicked: ctl.load()
                    }
                    ShellIconButton {
                        objectName: "commentsClose"
                        size: 32
                        iconSize: 15
                        icon: "close"
                        iconColor: Qt.rgba(1, 1, 1, 0.7)
                        tooltip: "Закрыть"
                        onClicked: sheet.close()
                    }
                }
            }
            Rectangle {
                id: divider
                anchors.top: header.bottom
                anchors.topMargin: 10
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.07)
            }

            Item {
                anchors.top: divider.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom

                BusyIndicator {
                    objectName: "commentsLoading"
                    anchors.centerIn: parent
                    running: ctl.isLoading
                    visible: ctl.isLoading
                }
                Column {
                    objectName: "commentsError"
                    anchors.centerIn: parent
                    visible: !ctl.isLoading && ctl.error !== ""
                    spacing: 10
                    SvgIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 34
                        height: 34
                        source: "qrc:/sorvane/icons/warning.svg"
                        color: Qt.rgba(1, 1, 1, 0.4)
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: ctl.error
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.family: sheet.family
                        font.pixelSize: 13
                    }
                    ShellTextButton {
                        objectName: "commentsRetry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        kind: "text"
                        text: "Повторить"
                        leadingIcon: "refresh"
                        textColor: sheet.orange
                        onClicked: ctl.load()
                    }
                }
                Column {
                    objectName: "commentsEmpty"
                    anchors.centerIn: parent
                    width: parent.width - 48
                    visible: !ctl.isLoading && ctl.error === "" && ctl.count === 0
                    spacing: 8
                    SvgIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 38
                        height: 38
                        source: "qrc:/sorvane/icons/sheets/comment.svg"
                        color: Qt.rgba(1, 1, 1, 0.25)
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "Комментариев пока нет"
                        color: Qt.rgba(1, 1, 1, 0.75)
                        font.family: sheet.family
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Будьте первым, кто прокомментирует этот трек!"
                        color: Qt.rgba(1, 1, 1, 0.4)
                        font.family: sheet.family
                        font.pixelSize: 12
                    }
                }

                ListView {
                    id: list
                    objectName: "commentsList"
                    anchors.fill: parent
                    anchors.margins: 14
                    visible: !ctl.isLoading && ctl.count > 0
                    spacing: 12
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: ctl.isLoading ? [] : ctl.comments
                    ScrollBar.vertical: ScrollBar {}
                    delegate: Rectangle {
                        id: tile2
                        required property var modelData
                        required property int index
                        objectName: "commentTile" + index
                        width: list.width
                        height: tileColumn.implicitHeight + 20
                        radius: 12
                        color: Qt.rgba(1, 1, 1, 0.04)
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.05)

                        Item {
                            id: avatar
                            x: 10
                            y: 10
                            width: 32
                            height: 32
                            Rectangle {
                                anchors.fill: parent
                                radius: 16
                                color: Qt.rgba(1, 1, 1, 0.08)
                                Text {
                                    anchors.centerIn: parent
                                    text: tile2.modelData.letter
                                    color: Qt.rgba(1, 1, 1, 0.8)
                                    font.family: sheet.family
                                    font.pixelSize: 13
                                    font.weight: Font.Bold
                                }
                            }
                            NetworkImageView {
                                anchors.fill: parent
                                radius: 16
                                visible: source !== "" && status !== NetworkImageLoader.Error
                                source: tile2.modelData.avatarUrl
                            }
                        }
                        Column {
                            id: tileColumn
                            anchors.left: avatar.right
                            anchors.leftMargin: 10
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            y: 10
                            spacing: 4
                            Row {
                                width: parent.width
                                spacing: 8
                                Text {
                                    id: author
                                    objectName: "commentAuthor"
                                    width: Math.min(implicitWidth, parent.width - (chip.visible ? chip.width + 8 : 0) - (age.visible ? age.implicitWidth + 8 : 0))
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: tile2.modelData.author
                                    color: "white"
                                    elide: Text.ElideRight
                                    font.family: sheet.family
                                    font.pixelSize: 13
                                    font.weight: Font.Bold
                                }
                                Rectangle {
                                    id: chip
                                    objectName: "commentChip"
                                    visible: tile2.modelData.timestampText !== ""
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: chipRow.implicitWidth + 12
                                    height: 20
                                    radius: 6
                                    color: Qt.rgba(1, 0.33, 0, 0.14)
                                    border.width: 1
                                    border.color: Qt.rgba(1, 0.33, 0, 0.5)
                                    Row {
                                        id: chipRow
                                        anchors.centerIn: parent
                                        spacing: 3
                                        SvgIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 11
                                            height: 11
                                            source: "qrc:/sorvane/icons/sheets/clock.svg"
                                            color: sheet.orange
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: tile2.modelData.timestampText
                                            color: sheet.orange
                                            font.family: ShellAppearance.monoFontFamily
                                            font.pixelSize: 11
                                            font.weight: Font.Bold
                                        }
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: ctl.seek(tile2.modelData.timestamp)
                                    }
                                }
                                Text {
                                    id: age
                                    visible: text !== ""
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: tile2.modelData.timeAgo
                                    color: Qt.rgba(1, 1, 1, 0.38)
                                    font.family: sheet.family
                                    font.pixelSize: 11
                                }
                            }
                            TextEdit {
                                width: parent.width
                                readOnly: true
                                selectByMouse: true
                                wrapMode: Text.Wrap
                                text: tile2.modelData.body
                                color: Qt.rgba(1, 1, 1, 0.85)
                                selectionColor: Qt.rgba(1, 0.33, 0, 0.4)
                                font.family: sheet.family
                                font.pixelSize: 13
                            }
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import Sorvane

// One aspect slot: a drop target for library entries (and files from the desktop) of the kinds it
// takes, holding one path of the creator's working state. Its extra controls go in as children.
Rectangle {
    id: card
    property ThemeCreatorState creator
    property int slot: 0
    property string title
    property string subtitle
    property string iconName
    default property alias extras: extrasColumn.data

    readonly property int revision: creator ? creator.revision : 0
    // Each reads `revision` in its expression, so that it follows every change of the working state
    // (a bare statement naming it is dropped by the QML compiler, and the binding with it).
    readonly property bool filled: creator !== null && revision >= 0 && creator.slotFilled(slot)
    readonly property string path: creator !== null && revision >= 0 ? creator.slotPath(slot) : ""
    readonly property bool fileThere: filled && revision >= 0 && creator.fileExists(path)
    readonly property color accent: creator ? creator.accent : ShellAppearance.accent
    property bool hovering: false

    function draggedPath(drag) { return drag.source && drag.source.assetPath !== undefined ? drag.source.assetPath : ""; }

    width: 340
    height: content.implicitHeight + 28
    radius: 16
    color: hovering ? Qt.rgba(accent.r, accent.g, accent.b, 0.12) : Qt.rgba(1, 1, 1, 0.035)
    border.width: hovering ? 2 : 1
    border.color: hovering ? accent : (filled ? Qt.rgba(accent.r, accent.g, accent.b, 0.6) : Qt.rgba(1, 1, 1, 0.08))
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }

    LazyGlow {
        anchors.fill: parent
        z: -1
        shown: card.hovering
        keepBuilt: false
        cornerRadius: card.radius
        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.35)
        glowRadius: 14
    }

    Column {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12

        Item {
            width: parent.width
            height: 38
            SettingsIcon {
                id: slotIcon
                anchors.verticalCenter: parent.verticalCenter
                name: card.iconName
                size: 22
                color: card.filled ? card.accent : Qt.rgba(1, 1, 1, 0.6)
            }
            Column {
                anchors.left: slotIcon.right
                anchors.leftMargin: 10
                anchors.right: slotAction.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: card.title
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: card.subtitle
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
            }
            ShellIconButton {
                id: slotAction
                objectName: card.filled ? "clearSlot" : "chooseFile"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconFolder: "qrc:/sorvane/icons/settings/"
                icon: card.filled ? "trash" : "file_plus"
                size: 32
                iconSize: 17
                iconColor: card.filled ? "#f87171" : Qt.rgba(1, 1, 1, 0.75)
                tooltip: card.filled ? ShellLanguage.pick("Очистить слот", "Clear slot") : ShellLanguage.pick("Выбрать файл", "Choose file")
                onClicked: card.filled ? card.creator.clearSlot(card.slot) : card.creator.chooseFileForSlot(card.slot)
            }
        }

        Rectangle {
            id: previewArea
            objectName: "slotPreview"
            width: parent.width
            height: 100
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.35)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.07)
            clip: true

            ThemeCreatorFilePreview {
                anchors.fill: parent
                anchors.margins: 1
                visible: card.fileThere
                creator: card.creator
                path: card.fileThere ? card.path : ""
            }
            Column {
                anchors.centerIn: parent
                visible: !card.fileThere
                spacing: 6
                SettingsIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: card.hovering ? "drop_in" : "upload"
                    size: 24
                    color: card.hovering ? card.accent : Qt.rgba(1, 1, 1, 0.35)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: card.hovering ? ShellLanguage.pick("Отпустите для назначения", "Release to assign")
                                        : ShellLanguage.pick("Перетащите ассет сюда или нажмите", "Drop asset here or click")
                    color: card.hovering ? card.accent : Qt.rgba(1, 1, 1, 0.45)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.creator.chooseFileForSlot(card.slot)
            }
        }

        Column {
            id: extrasColumn
            width: parent.width
            spacing: 10
            visible: children.length > 0 && childrenRect.height > 0
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: (drag) => {
            const asset = card.draggedPath(drag);
            const ok = asset !== "" ? card.creator.canAccept(card.slot, asset)
                                    : drag.hasUrls && card.creator.canAcceptUrls(card.slot, drag.urls);
            drag.accepted = ok;
            card.hovering = ok;
        }
        onExited: card.hovering = false
        onDropped: (drop) => {
            card.hovering = false;
            const asset = card.draggedPath(drop);
            const done = asset !== "" ? card.creator.dropAsset(card.slot, asset)
                                      : drop.hasUrls && card.creator.dropUrls(card.slot, drop.urls);
            if (done) drop.accept(Qt.CopyAction);
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The asset library panel: the files gathered for this theme, each one a tile to drag onto a slot.
// Files are added by the upload buttons or dropped here from the desktop.
Item {
    id: panel
    property ThemeCreatorState creator
    property ThemeCreatorDragTile dragTile
    readonly property var assets: creator ? creator.assets : []

    Column {
        id: header
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 6
        Item {
            width: parent.width
            height: 32
            SettingsIcon {
                id: folderIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "folder_open"
                size: 18
                color: panel.creator ? panel.creator.accent : ShellAppearance.accent
            }
            Text {
                anchors.left: folderIcon.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: ShellLanguage.pick("Библиотека ассетов", "Asset Library")
                color: "white"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            ShellIconButton {
                objectName: "uploadAssetButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconFolder: "qrc:/sorvane/icons/settings/"
                icon: "upload"
                size: 32
                iconSize: 17
                tooltip: ShellLanguage.pick("Загрузить файл", "Upload file")
                onClicked: panel.creator.pickAndAddAssets()
            }
        }
        Text {
            width: parent.width
            text: ShellLanguage.pick("Перетаскивайте ассеты мышью в квадраты аспектов", "Drag & drop assets into aspect slots")
            color: Qt.rgba(1, 1, 1, 0.45)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }

    ListView {
        id: list
        objectName: "assetList"
        anchors.top: header.bottom
        anchors.topMargin: 14
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        x: 18
        width: parent.width - 36
        visible: panel.assets.length > 0
        clip: true
        spacing: 8
        model: panel.assets
        boundsBehavior: Flickable.StopAtBounds
        // Tiles drag rather than scroll the list.
        interactive: contentHeight > height && !(panel.dragTile && panel.dragTile.Drag.active)
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: ThemeCreatorAssetTile {
            objectName: "assetTile_" + index
            width: list.width
            creator: panel.creator
            asset: modelData
            entryIndex: index
            dragTile: panel.dragTile
        }
    }

    Column {
        objectName: "emptyLibrary"
        anchors.centerIn: list
        visible: panel.assets.length === 0
        spacing: 12
        SettingsIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "folder"
            size: 56
            color: Qt.rgba(1, 1, 1, 0.14)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: ShellLanguage.pick("Библиотека пуста", "Library is empty")
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 14
        }
        ShellTextButton {
            objectName: "uploadFilesButton"
            anchors.horizontalCenter: parent.horizontalCenter
            iconFolder: "qrc:/sorvane/icons/settings/"
            leadingIcon: "upload"
            text: ShellLanguage.pick("Загрузить файлы", "Upload files")
            fill: panel.creator ? panel.creator.effectiveButtonColor : ShellAppearance.accent
            fillText: panel.creator ? panel.creator.contentColorOn(fill) : "white"
            onClicked: panel.creator.pickAndAddAssets()
        }
    }

    // Files dropped from the desktop join the library.
    DropArea {
        anchors.fill: parent
        onEntered: (drag) => { drag.accepted = drag.hasUrls && !(drag.source && drag.source.assetPath !== undefined); }
        onDropped: (drop) => {
            if (!drop.hasUrls) return;
            panel.creator.addDroppedUrls(drop.urls);
            drop.accept(Qt.CopyAction);
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The more-options button of a playlist page and its menu: the offline download of the whole list,
// the product's cloud playlists, and on a service page the cover, edit and delete.
Item {
    id: root

    property PlaylistPageController controller
    property string namePrefix: ""
    readonly property alias menu: popup
    readonly property bool english: ShellLanguage.isEn
    readonly property color green: "#2ED970"
    readonly property color red: "#FA243C"

    implicitWidth: 38
    implicitHeight: 38

    ShellIconButton {
        objectName: root.namePrefix + "playlistMoreButton"
        anchors.fill: parent
        size: 38
        iconSize: 16
        icon: "qrc:/sorvane/icons/playlist/more_horiz.svg"
        iconColor: "white"
        fillColor: Qt.rgba(1, 1, 1, 0.08)
        hoverFill: Qt.rgba(1, 1, 1, 0.14)
        borderColor: Qt.rgba(1, 1, 1, 0.1)
        borderWidth: 1
        tooltip: root.english ? "More options" : "Дополнительно"
        onClicked: popup.opened ? popup.close() : popup.open()
    }

    // [{value, label, icon, color, iconColor}], taken anew whenever the services notify.
    readonly property var entries: {
        const c = root.controller;
        if (!c) return [];
        const en = root.english;
        const full = c.fullyDownloaded;
        const list = [{
            value: "download",
            label: c.downloadLabel,
            icon: c.downloading ? "stop" : full ? "check_circle_fill" : "download_line",
            color: full ? root.green : "white",
            iconColor: full ? root.green : Qt.rgba(1, 1, 1, 0.7)
        }, {
            value: "save_sorvane",
            label: en ? "Save to Sorvane" : "Сохранить в Sorvane",
            icon: "cloud_upload", color: "white", iconColor: Qt.rgba(1, 1, 1, 0.7)
        }, {
            value: "publish_sorvane",
            label: en ? "Publish to Sorvane" : "Выложить в Sorvane",
            icon: "share", color: c.publishing ? Qt.rgba(1, 1, 1, 0.4) : "white", iconColor: Qt.rgba(1, 1, 1, c.publishing ? 0.3 : 0.7)
        }];
        if (c.isService) {
            list.push({ value: "change_cover", label: en ? "Change Cover" : "Сменить обложку",
                        icon: "camera", color: "white", iconColor: Qt.rgba(1, 1, 1, 0.7) });
            if (c.hasOwnPlaylist)
                list.push({ value: "edit", label: en ? "Edit playlist" : "Редактировать плейлист",
                            icon: "pencil", color: "white", iconColor: Qt.rgba(1, 1, 1, 0.7) });
            if (c.canDelete)
                list.push({ value: "delete", label: en ? "Delete playlist" : "Удалить плейлист",
                            icon: "trash", color: root.red, iconColor: root.red });
        }
        return list;
    }

    function run(value) {
        popup.close();
        const c = root.controller;
        if (!c) return;
        switch (value) {
        case "download": c.toggleDownload(); break;
        case "save_sorvane": c.saveToSorvane(); break;
        case "publish_sorvane": c.startPublish(); break;
        case "change_cover": c.changeCover(); break;
        case "edit": c.editPlaylist(); break;
        case "delete": c.requestDelete(); break;
        }
    }

    Popup {
        id: popup
        objectName: root.namePrefix + "playlistPageMenu"
        margins: 8  // stays inside the window, whatever the button's place
        y: root.height + 6
        x: Math.min(0, root.width - width)
        width: 250
        padding: 6
        background: Rectangle {
            color: "#1A1A1F"
            radius: 12
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
        contentItem: Column {
            Repeater {
                model: root.entries
                delegate: Rectangle {
                    required property var modelData
                    objectName: "playlistPageMenu_" + modelData.value
                    readonly property string value: modelData.value
                    readonly property string label: modelData.label
                    width: 238
                    height: 38
                    radius: 8
                    color: itemArea.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 10
                        spacing: 10
                        SvgIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16; height: 16
                            source: "qrc:/sorvane/icons/playlist/" + modelData.icon + ".svg"
                            color: modelData.iconColor
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            color: modelData.color
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 13
                        }
                    }
                    MouseArea {
                        id: itemArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.run(modelData.value)
                    }
                }
            }
        }
    }
}

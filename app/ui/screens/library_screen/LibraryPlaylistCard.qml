import QtQuick
import QtQuick.Controls
import Sorvane

// One playlist card: a square cover with the service badge, the options button and the play badge,
// then the title and subtitle. Grows a little under the pointer.
Item {
    id: card
    objectName: "libraryPlaylistCard"

    property var entry: ({})
    signal tapped()
    signal hideRequested()
    signal downloadRequested()
    signal editRequested()

    readonly property bool hovered: hover.hovered
    readonly property bool tappable: entry.tappable === true
    readonly property color buttonColor: ShellAppearance.theme.effectiveButtonColor

    implicitHeight: cover.height + 9 + title.implicitHeight + 2 + subtitle.implicitHeight

    scale: hovered ? 1.03 : 1.0
    Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

    HoverHandler { id: hover }

    Item {
        id: cover
        width: card.width
        height: card.width

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "#1b1b20"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, card.hovered ? 0.22 : 0.06)
            Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
            NetworkImageView {
                anchors.fill: parent
                anchors.margins: 1
                radius: 11
                source: card.entry.coverUrl || ""
                placeholder: coverPlaceholder
                errorFallback: coverPlaceholder
            }
            Component {
                id: coverPlaceholder
                Rectangle {
                    radius: 11
                    color: "#1f1f25"
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        source: "qrc:/sorvane/icons/album.svg"
                        color: Qt.rgba(1, 1, 1, 0.3)
                    }
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: if (card.tappable) card.tapped()
        }
        Rectangle {
            x: 8
            y: 8
            width: 26
            height: 26
            radius: 13
            color: Qt.rgba(0, 0, 0, 0.72)
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.12)
            SourceServiceIcon {
                anchors.centerIn: parent
                source: card.entry.source !== undefined ? card.entry.source : 0
                size: 14
            }
        }
        ShellIconButton {
            id: options
            objectName: "playlistOptions"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6
            size: 26
            iconSize: 14
            icon: "library/more_horiz"
            iconColor: "white"
            fillColor: Qt.rgba(0, 0, 0, 0.72)
            hoverFill: Qt.rgba(0, 0, 0, 0.85)
            pressedFill: Qt.rgba(0, 0, 0, 0.92)
            borderWidth: 0.5
            borderColor: Qt.rgba(1, 1, 1, 0.14)
            hoverBorderColor: Qt.rgba(1, 1, 1, 0.24)
            opacity: card.hovered || menu.visible || activeFocus ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 160 } }
            tooltip: menu.visible ? "" : ShellLanguage.pick("Опции плейлиста", "Playlist options")
            tooltipDelay: 500
            onClicked: menu.popup(options, 0, options.height + 4)
        }
        Rectangle {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: 36
            height: 36
            radius: 18
            color: card.buttonColor
            opacity: card.hovered ? 1 : 0
            scale: card.hovered ? 1 : 0.75
            Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutBack } }
            SvgIcon {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 1
                width: 18
                height: 18
                source: "qrc:/sorvane/icons/play.svg"
                color: (0.299 * card.buttonColor.r + 0.587 * card.buttonColor.g + 0.114 * card.buttonColor.b) > 0.5 ? "black" : "white"
            }
        }
    }
    Text {
        id: title
        objectName: "playlistTitle"
        anchors.top: cover.bottom
        anchors.topMargin: 9
        width: card.width
        text: card.entry.title || ""
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: "white"
    }
    Text {
        id: subtitle
        anchors.top: title.bottom
        anchors.topMargin: 2
        width: card.width
        text: card.entry.subtitle || ""
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 12
        color: Qt.rgba(1, 1, 1, 0.5)
    }

    Menu {
        id: menu
        background: Rectangle {
            implicitWidth: 220
            color: "#16161B"
            radius: 12
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
        Repeater {
            model: {
                const en = ShellLanguage.isEn;
                const items = [];
                if (card.entry.editable) items.push({ id: "edit", icon: "library/pencil", text: en ? "Edit playlist" : "Редактировать плейлист" });
                items.push({ id: "download", icon: "library/download_line", text: en ? "Download All" : "Скачать всё" });
                items.push({ id: "hide", icon: "library/eye_off", text: en ? "Hide Playlist" : "Скрыть плейлист" });
                return items;
            }
            MenuItem {
                required property var modelData
                objectName: "playlistMenu_" + modelData.id
                height: 40
                contentItem: Row {
                    spacing: 10
                    SvgIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        source: "qrc:/sorvane/icons/" + modelData.icon + ".svg"
                        color: "white"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 13
                        color: "white"
                    }
                }
                background: Rectangle { color: parent.highlighted ? Qt.rgba(1, 1, 1, 0.06) : "transparent"; radius: 8 }
                onTriggered: {
                    if (modelData.id === "edit") card.editRequested();
                    else if (modelData.id === "download") card.downloadRequested();
                    else card.hideRequested();
                }
            }
        }
    }
}

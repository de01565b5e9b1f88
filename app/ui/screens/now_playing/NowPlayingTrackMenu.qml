import QtQuick
import QtQuick.Controls
import Sorvane

// The track options: remove from the queue, delete the download (only while downloaded), like,
// dislike (which skips), add to a playlist, go to the artist and copy the title.
Item {
    id: root
    objectName: "nowPlayingTrackMenu"

    property var track
    property bool compact: false
    required property NowPlayingController controller
    readonly property alias menu: popup
    readonly property real size: compact ? 26 : 32

    implicitWidth: size
    implicitHeight: size

    // Rebuilt whenever the likes or the downloads change.
    TrackLikeState { id: likes; trackId: root.track ? root.track.id : "" }
    MiniDownloadState { id: stored; track: root.track || null }
    readonly property var items: {
        likes.liked; likes.disliked; stored.downloaded; ShellLanguage.isEn;
        return root.track ? root.controller.menuItems(root.track) : [];
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, mouse.containsMouse ? 0.14 : 0.08)
        SvgIcon {
            anchors.centerIn: parent
            width: root.compact ? 13 : 16
            height: width
            source: "qrc:/sorvane/icons/player/more.svg"
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        MouseArea {
            id: mouse
            objectName: "trackMenuButton"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: popup.opened ? popup.close() : popup.open()
        }
        ShellToolTip {
            visible: mouse.containsMouse && !popup.opened
            delay: 300
            text: ShellLanguage.pick("Опции трека", "Track options")
        }
    }

    Popup {
        id: popup
        objectName: "trackMenuPopup"
        margins: 8  // stays inside the window, whatever the button's place
        y: root.height + 6
        x: Math.min(0, root.width - width)
        padding: 6
        width: 260
        background: Rectangle {
            color: "#1E1E26"
            radius: 12
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }
        contentItem: Column {
            Repeater {
                model: root.items
                delegate: Rectangle {
                    required property var modelData
                    objectName: "menuItem_" + modelData.value
                    width: popup.availableWidth
                    height: 48
                    radius: 8
                    color: itemMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        SvgIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            source: modelData.icon === "trash" ? "qrc:/sorvane/icons/trash.svg"
                                                               : "qrc:/sorvane/icons/player/" + modelData.icon + ".svg"
                            color: modelData.color
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            color: modelData.labelColor
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 13
                        }
                    }
                    MouseArea {
                        id: itemMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            popup.close();
                            if (root.track) root.controller.menuAction(modelData.value, root.track, root);
                        }
                    }
                }
            }
        }
    }
}

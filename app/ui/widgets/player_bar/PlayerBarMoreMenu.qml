import QtQuick
import QtQuick.Controls
import Sorvane

// The bar's track menu: dislike (which skips), add to playlist, switch platform, go to the artist and
// copy the track's name.
Item {
    id: root
    objectName: "playerBarMoreMenu"

    property var track
    property real size: 30
    readonly property alias menu: popup
    signal copied()

    implicitWidth: size
    implicitHeight: size

    TrackLikeState {
        id: likes
        trackId: root.track ? root.track.id : ""
    }

    PlayerBarIconButton {
        anchors.fill: parent
        icon: "qrc:/sorvane/icons/player/more.svg"
        iconSize: 16
        color: Qt.rgba(1, 1, 1, 0.7)
        tooltip: ShellLanguage.pick("Опции трека", "Track options")
        onClicked: popup.opened ? popup.close() : popup.open()
    }

    function run(value) {
        popup.close();
        const t = root.track;
        if (!t) return;
        switch (value) {
        case "dislike": PlayerBarServices.toggleDislike(t, root); break;
        case "playlist": NavigationService.showAddToPlaylist(t); break;
        case "platform": NavigationService.showPlatformSwitcher(t); break;
        case "artist": PlayerBarServices.openArtist(t); break;
        case "copy":
            PlayerBarServices.copyTrack(t);
            root.copied();
            break;
        }
    }

    Popup {
        id: popup
        margins: 8  // stays inside the window, whatever the button's place
        y: -implicitHeight - 6
        x: Math.min(0, root.width - implicitWidth)
        padding: 6
        width: 250
        background: Rectangle {
            color: "#1A1A1F"
            radius: 12
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
        contentItem: Column {
            Repeater {
                model: [
                    { value: "dislike",
                      icon: likes.disliked ? "thumb_down_fill" : "thumb_down",
                      color: likes.disliked ? "#EF4444" : Qt.rgba(1, 1, 1, 0.7),
                      labelColor: likes.disliked ? "#EF4444" : "white",
                      label: likes.disliked ? ShellLanguage.pick("Убрать дизлайк", "Remove dislike")
                                            : ShellLanguage.pick("Не нравится (дизлайк)", "Dislike track") },
                    { value: "playlist", icon: "plus_circle", color: Qt.rgba(1, 1, 1, 0.7), labelColor: "white",
                      label: ShellLanguage.pick("Добавить в плейлист...", "Add to playlist...") },
                    { value: "platform", icon: "", color: Qt.rgba(1, 1, 1, 0.7), labelColor: "white",
                      label: ShellLanguage.pick("Сменить площадку...", "Switch platform...") },
                    { value: "artist", icon: "person", color: Qt.rgba(1, 1, 1, 0.7), labelColor: "white",
                      label: ShellLanguage.pick("Перейти к артисту", "Go to artist") },
                    { value: "copy", icon: "copy", color: Qt.rgba(1, 1, 1, 0.7), labelColor: "white",
                      label: ShellLanguage.pick("Скопировать название", "Copy track info") }
                ]
                delegate: Rectangle {
                    required property var modelData
                    objectName: "menuItem_" + modelData.value
                    width: popup.availableWidth
                    height: 38
                    radius: 8
                    color: itemMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Item {
                            width: 16
                            height: 16
                            anchors.verticalCenter: parent.verticalCenter
                            SvgIcon {
                                anchors.fill: parent
                                visible: modelData.icon !== ""
                                source: modelData.icon !== "" ? "qrc:/sorvane/icons/player/" + modelData.icon + ".svg" : ""
                                color: modelData.color
                            }
                            ServiceBadgeIcon {
                                anchors.fill: parent
                                visible: modelData.icon === ""
                                track: root.track
                                iconSize: 16
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            color: modelData.labelColor
                            font.family: ShellAppearance.fontFamily
                            font.pointSize: 12.5 * 0.75
                        }
                    }
                    MouseArea {
                        id: itemMouse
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

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// One public room: name, password tag, host and members, the join button and what plays there.
Rectangle {
    id: card
    required property var modelData
    readonly property var room: modelData
    property bool busy: false
    signal joinClicked()
    objectName: "jamRoomCard_" + room.code
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 10
        RowLayout {
            width: parent.width
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Row {
                    id: nameRow
                    Layout.fillWidth: true
                    spacing: 6
                    JamLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, nameRow.width - (lockTag.visible ? lockTag.width + 6 : 0))
                        text: card.room.displayName
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    JamTag {
                        id: lockTag
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.room.hasPassword
                        tint: "#fbbf24"
                        icon: "qrc:/sorvane/icons/cloud_playlists/lock.svg"
                        text: "Пароль"
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    JamLabel {
                        Layout.maximumWidth: 160
                        text: "Хост: @" + card.room.hostUsername
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font.pixelSize: 12
                    }
                    Rectangle { width: 3; height: 3; radius: 1.5; color: Qt.rgba(1, 1, 1, 0.35) }
                    SvgIcon {
                        width: 12
                        height: 12
                        source: "qrc:/sorvane/icons/community/people.svg"
                        color: Qt.rgba(1, 1, 1, 0.55)
                    }
                    JamLabel {
                        text: card.room.displayMembers
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font.pixelSize: 12
                    }
                    JamTag {
                        visible: card.room.isFull
                        tint: "#f87171"
                        text: "Заполнена"
                    }
                    Item { Layout.fillWidth: true }
                }
            }
            ShellTextButton {
                objectName: "jamJoinRoom_" + card.room.code
                fill: card.room.isFull ? "#4b5563" : "#6366f1"
                leadingIcon: card.room.hasPassword ? "cloud_playlists/lock" : ""
                text: card.room.isFull ? "Полна" : "Войти"
                enabled: !card.room.isFull && !card.busy
                onClicked: card.joinClicked()
            }
        }
        Rectangle {
            visible: card.room.hasTrack
            width: parent.width
            height: 44
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.04)
            RowLayout {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8
                JamArtwork { size: 28; source: card.room.hasTrack ? card.room.track.artworkUrl : "" }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    JamLabel { Layout.fillWidth: true; text: card.room.hasTrack ? card.room.track.title : ""; font.pixelSize: 12 }
                    JamLabel {
                        Layout.fillWidth: true
                        text: card.room.hasTrack ? card.room.track.artist : ""
                        font.pixelSize: 11
                        color: Qt.rgba(1, 1, 1, 0.5)
                    }
                }
                JamStatePill { state_: card.room.playbackState; bufferingText: "Буфер" }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The rooms dialog inside a room: its code and tags, latency, what plays, the members with the host's
// controls, inviting a friend and leaving.
Item {
    id: active
    required property JamRoomDialogController ctl
    readonly property var room: ctl.room
    signal closeClicked()
    signal kickWanted(var member)
    readonly property string icons: "qrc:/sorvane/icons/"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 8
                width: 10
                height: 10
                radius: 5
                color: "#4ade80"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                JamLabel {
                    objectName: "jamActiveTitle"
                    Layout.fillWidth: true
                    text: active.room.displayName || ""
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    JamTag {
                        objectName: "jamCodeTag"
                        icon: active.icons + "community/jam.svg"
                        text: active.room.code || ""
                        trailingIcon: active.icons + "player/copy.svg"
                        fontSize: 12
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: active.ctl.copyCode()
                        }
                    }
                    JamTag {
                        tint: active.room.isPublic ? "#4ade80" : "#818cf8"
                        text: active.room.isPublic ? ShellLanguage.pick("Публичная", "Public") : ShellLanguage.pick("Приватная", "Private")
                    }
                    JamTag {
                        visible: active.room.hasPassword === true
                        tint: "#fbbf24"
                        text: ShellLanguage.pick("С паролем", "Protected")
                    }
                    JamTag {
                        objectName: "jamMemberTag"
                        tint: "#d1d5db"
                        icon: active.icons + "community/people.svg"
                        text: active.room.membersText || ""
                    }
                }
            }
            JamLabel {
                objectName: "jamLatency"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 6
                text: active.ctl.latencyMs + " ms"
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 12
            }
            ShellIconButton {
                objectName: "jamActiveClose"
                Layout.alignment: Qt.AlignTop
                icon: "community/close"
                size: 32
                onClicked: active.closeClicked()
            }
        }

        Rectangle {
            visible: active.room.hasTrack === true
            Layout.fillWidth: true
            implicitHeight: 62
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.05)
            RowLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10
                JamArtwork { size: 42; source: active.room.hasTrack ? active.room.track.artworkUrl : "" }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    JamLabel {
                        objectName: "jamTrackTitle"
                        Layout.fillWidth: true
                        text: active.room.hasTrack ? active.room.track.title : ""
                        font.weight: Font.DemiBold
                    }
                    JamLabel {
                        Layout.fillWidth: true
                        text: active.room.hasTrack ? active.room.track.artist : ""
                        font.pixelSize: 12
                        color: Qt.rgba(1, 1, 1, 0.55)
                    }
                }
                JamStatePill { state_: active.room.playbackState || "" }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            JamLabel {
                objectName: "jamMembersHeader"
                Layout.fillWidth: true
                text: "СЛУШАТЕЛИ (" + (active.room.membersText || "0") + ")"
                color: Qt.rgba(1, 1, 1, 0.45)
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 1
            }
            JamLabel {
                visible: active.ctl.isHost
                text: "Управление гостями"
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.6)
            }
            PlaylistToggle {
                objectName: "jamGuestControl"
                visible: active.ctl.isHost
                // Follows the room: the server's next state moves it.
                checked: active.room.allowGuestControl === true
                onToggled: active.ctl.setGuestControl(!checked)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(180, members.contentHeight)
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.03)
            clip: true
            ListView {
                id: members
                objectName: "jamMemberList"
                anchors.fill: parent
                model: active.ctl.members
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    required property var modelData
                    required property int index
                    objectName: "jamMember_" + modelData.userId
                    width: members.width
                    height: 48
                    Rectangle {
                        visible: index > 0
                        width: parent.width
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.05)
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 8
                        spacing: 8
                        JamAvatar { size: 30; source: modelData.avatarUrl; letter: modelData.letter }
                        JamLabel {
                            Layout.maximumWidth: 180
                            text: modelData.username
                            font.weight: Font.DemiBold
                        }
                        JamLabel {
                            visible: modelData.isMe
                            text: "(Вы)"
                            color: Qt.rgba(1, 1, 1, 0.5)
                        }
                        JamTag {
                            visible: modelData.isRoomHost
                            tint: "#fbbf24"
                            text: "ХОСТ"
                            fontSize: 10
                        }
                        Item { Layout.fillWidth: true }
                        AccountSpinner {
                            visible: modelData.waiting
                            size: 14
                            color: "#fbbf24"
                        }
                        SvgIcon {
                            visible: !modelData.waiting
                            width: 14
                            height: 14
                            source: modelData.playing ? active.icons + "player/play.svg" : active.icons + "player/pause.svg"
                            color: modelData.playing ? "#4ade80" : "#9ca3af"
                        }
                        ShellIconButton {
                            objectName: "jamKick_" + modelData.userId
                            visible: modelData.canKick
                            icon: "community/close"
                            size: 28
                            iconSize: 13
                            iconColor: "#f87171"
                            tooltip: "Исключить"
                            onClicked: active.kickWanted(modelData)
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        ShellTextButton {
            objectName: "jamInviteButton"
            Layout.fillWidth: true
            minHeight: 42
            kind: "outlined"
            leadingIcon: "community/send"
            text: "Пригласить друга в чате"
            onClicked: active.ctl.openInvite()
        }
        ShellTextButton {
            objectName: "jamLeaveButton"
            Layout.fillWidth: true
            minHeight: 42
            fill: "#dc2626"
            text: "Покинуть комнату"
            onClicked: active.ctl.leave()
        }
    }
}

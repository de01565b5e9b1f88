import QtQuick
import Sorvane

// A user of the product's web service: avatar (or the initial), name with the developer badge, and
// the user name or the friend mark.
Item {
    id: card
    objectName: "userCard"

    property var user: ({})
    property string avatarUrl
    signal tapped()

    readonly property bool hovered: hover.hovered
    readonly property color accent: ShellAppearance.theme.accent
    readonly property bool english: ShellLanguage.isEn
    readonly property string name: user && user.displayName ? String(user.displayName)
                                  : user && user.username ? String(user.username) : (english ? "User" : "Пользователь")
    readonly property string userName: user && user.username ? String(user.username) : ""
    readonly property bool friend: user && user.friendStatus === "friend"
    readonly property string initial: name.length > 0 ? Array.from(name)[0].toUpperCase() : "?"

    width: 120
    height: column.implicitHeight
    scale: hovered ? 1.04 : 1
    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.tapped() }

    Column {
        id: column
        width: parent.width
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 90
            height: 90
            LazyGlow {
                anchors.fill: parent
                shown: card.hovered
                glowRadius: 8
                cornerRadius: 53
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.35)
            }
            Rectangle {
                anchors.fill: parent
                radius: 45
                color: "#141418"
                border.width: card.hovered ? 2 : 1
                border.color: card.hovered ? card.accent : Qt.rgba(1, 1, 1, 0.24)
                Behavior on border.color { ColorAnimation { duration: 200 } }
                Text {
                    objectName: "userInitial"
                    anchors.centerIn: parent
                    visible: avatar.status !== NetworkImageLoader.Ready
                    text: card.initial
                    font.pixelSize: 24
                    font.weight: Font.Bold
                    color: card.accent
                }
                NetworkImageView {
                    id: avatar
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: width / 2
                    source: card.avatarUrl
                }
            }
        }
        Item { width: 1; height: 8 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                objectName: "userName"
                width: Math.min(implicitWidth, 120 - (badge.visible ? 17 : 0))
                text: card.name
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.family: ShellAppearance.fontFamily
                color: card.hovered ? card.accent : "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            SorvaneDevBadge {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                visible: card.userName !== "" && isDev
                username: card.userName
                size: 13
            }
        }
        Item { width: 1; height: 2 }
        Text {
            objectName: "userSecondLine"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: card.userName !== "" ? "@" + card.userName : card.friend ? (card.english ? "Friend" : "В друзьях") : ""
            font.pixelSize: 11
            font.family: ShellAppearance.fontFamily
            color: card.friend ? card.accent : Qt.rgba(1, 1, 1, 0.38)
            elide: Text.ElideRight
        }
    }
}

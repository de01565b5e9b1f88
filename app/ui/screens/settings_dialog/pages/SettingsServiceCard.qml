import QtQuick
import Sorvane

// One account card of the accounts pages: the avatar (or the service's icon on a tinted square),
// the title with its badge, the user's name, the reload button and the main button; the section's
// own content under the header (given as children).
Rectangle {
    id: card
    property string title
    property string badge
    property color accent: ShellAppearance.accent
    property string icon
    property string userName
    property string avatarUrl
    property bool connected: false
    property bool loading: false
    property string actionLabel
    property bool avatarTappable: false
    default property alias content: body.data
    signal action()
    signal reload()
    signal avatarTapped()

    width: parent ? parent.width : 480
    implicitHeight: head.height + (body.implicitHeight > 0 ? body.implicitHeight + 12 : 0) + 32
    radius: 14
    color: "#141418"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.07)

    Item {
        id: head
        x: 16; y: 16
        width: parent.width - 32
        height: 44
        Rectangle {
            id: avatarBox
            width: 40; height: 40
            anchors.verticalCenter: parent.verticalCenter
            radius: avatar.status === Image.Ready ? 20 : 11
            color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, card.avatarUrl !== "" ? 0.2 : 0.15)
            clip: true
            SettingsIcon {
                anchors.centerIn: parent
                visible: avatar.status !== Image.Ready
                name: card.icon
                size: 18
                color: card.accent
            }
            Image {
                id: avatar
                anchors.fill: parent
                visible: status === Image.Ready
                source: card.avatarUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
            }
            Rectangle {
                visible: card.avatarTappable
                width: 14; height: 14; radius: 7
                anchors.right: parent.right; anchors.bottom: parent.bottom
                color: card.accent
                SettingsIcon { anchors.centerIn: parent; name: "brush"; size: 8; color: "black" }
            }
            MouseArea {
                anchors.fill: parent
                enabled: card.avatarTappable
                cursorShape: card.avatarTappable ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: card.avatarTapped()
            }
        }
        Column {
            anchors.left: avatarBox.right
            anchors.leftMargin: 12
            anchors.right: reloadButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Row {
                spacing: 8
                width: parent.width
                Text {
                    text: card.title
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 12
                    height: 18
                    radius: 6
                    color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.15)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: card.badge
                        color: card.accent
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 9
                        font.weight: Font.Bold
                    }
                }
            }
            Text {
                objectName: card.objectName + "User"
                visible: card.userName !== ""
                width: parent.width
                text: card.userName
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.6)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
            }
        }
        ShellIconButton {
            id: reloadButton
            objectName: card.objectName + "Reload"
            anchors.right: mainButton.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            icon: "refresh"
            tooltip: ShellLanguage.pick("Перезагрузить сервис", "Reload service")
            onClicked: card.reload()
        }
        ShellTextButton {
            id: mainButton
            objectName: card.objectName + "Action"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            minHeight: 34
            fontSize: 12
            fontWeight: Font.Bold
            enabled: !card.loading
            busy: card.loading
            busyIndicator: BusySpinner { width: 14; height: 14 }
            kind: card.connected ? "outlined" : "filled"
            fill: ShellAppearance.theme.effectiveButtonColor
            fillText: ShellAppearance.luminance(fill) > 0.5 ? "black" : "white"
            textColor: "#FF5A5F"
            outline: Qt.rgba(1, 0.35, 0.37, 0.5)
            idleFill: card.connected ? Qt.rgba(1, 0.35, 0.37, 0.1) : "transparent"
            text: card.actionLabel
            onClicked: card.action()
        }
    }
    Column {
        id: body
        x: 16
        y: head.y + head.height + 12
        width: parent.width - 32
        spacing: 8
    }
}

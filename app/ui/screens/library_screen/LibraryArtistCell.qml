import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Sorvane

// One followed artist: a round avatar with the service badge, the name and the followers.
Item {
    id: cell
    objectName: "libraryArtistCell"

    property var artist: ({})
    signal tapped()
    signal removeRequested()

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.06 : 0.03)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.05)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: cell.tapped()
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 20
        spacing: 8
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 92
            height: 92
            Rectangle {
                anchors.fill: parent
                radius: 46
                color: "#1f1f25"
                border.width: 2
                border.color: ShellAppearance.accent
            }
            NetworkImageView {
                anchors.fill: parent
                anchors.margins: 2
                radius: 44
                source: cell.artist.avatarUrl || ""
                placeholder: personIcon
                errorFallback: personIcon
            }
            Component {
                id: personIcon
                Item {
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        source: "qrc:/sorvane/icons/person.svg"
                        color: Qt.rgba(1, 1, 1, 0.4)
                    }
                }
            }
            Rectangle {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 26
                height: 26
                radius: 13
                color: "#111114"
                SourceServiceIcon {
                    anchors.centerIn: parent
                    source: cell.artist.source !== undefined ? cell.artist.source : 0
                    size: 14
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                objectName: "artistName"
                width: Math.min(implicitWidth, cell.width - 20 - (seal.visible ? 18 : 0))
                text: cell.artist.username || ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: "white"
            }
            SvgIcon {
                id: seal
                visible: cell.artist.verified === true
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                source: "qrc:/sorvane/icons/check_seal.svg"
                color: ShellAppearance.accent
            }
        }
        Text {
            objectName: "artistFollowers"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: cell.artist.followers || ""
            elide: Text.ElideRight
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            color: Qt.rgba(1, 1, 1, 0.5)
        }
    }
    TileIconButton {
        objectName: "artistMenuButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        icon: "library/more_horiz"
        iconColor: Qt.rgba(1, 1, 1, 0.7)
        onTriggered: menu.popup(this, 0, height)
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
        MenuItem {
            height: 40
            contentItem: Row {
                spacing: 10
                SvgIcon { anchors.verticalCenter: parent.verticalCenter; width: 16; height: 16; source: "qrc:/sorvane/icons/person_circle.svg"; color: "white" }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ShellLanguage.pick("Перейти к артисту", "Open artist")
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    color: "white"
                }
            }
            background: Rectangle { color: parent.highlighted ? Qt.rgba(1, 1, 1, 0.06) : "transparent"; radius: 8 }
            onTriggered: cell.tapped()
        }
        MenuItem {
            objectName: "artistRemove"
            height: 40
            contentItem: Row {
                spacing: 10
                SvgIcon { anchors.verticalCenter: parent.verticalCenter; width: 16; height: 16; source: "qrc:/sorvane/icons/library/heart_off.svg"; color: "#FF6B6B" }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ShellLanguage.pick("Удалить из избранного", "Remove from favorites")
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    color: "#FF6B6B"
                }
            }
            background: Rectangle { color: parent.highlighted ? Qt.rgba(1, 1, 1, 0.06) : "transparent"; radius: 8 }
            onTriggered: cell.removeRequested()
        }
    }
}

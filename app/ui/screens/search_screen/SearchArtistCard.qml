import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// An artist hit: round avatar with the service badge, name (with the seal when verified) and followers.
Item {
    id: card
    objectName: "artistCard"

    property var artist
    property string followersText
    signal tapped()

    readonly property bool hovered: hover.hovered
    readonly property color accent: ShellAppearance.theme.accent

    width: 140
    height: column.implicitHeight
    scale: hovered ? 1.04 : 1
    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.tapped() }

    Column {
        id: column
        width: parent.width
        Item {
            width: 140
            height: 140
            Rectangle {
                id: avatarBox
                anchors.fill: parent
                radius: 70
                color: "#141418"
                border.width: card.hovered ? 2 : 0
                border.color: card.accent
                Behavior on border.width { NumberAnimation { duration: 200 } }
                NetworkImageView {
                    anchors.fill: parent
                    anchors.margins: card.hovered ? 2 : 0
                    radius: width / 2
                    source: card.artist && card.artist.avatarUrl ? card.artist.avatarUrl : ""
                    placeholder: Component { Rectangle { radius: width / 2; color: "#1b1b20" } }
                    errorFallback: Component {
                        Rectangle {
                            radius: width / 2
                            color: "#141418"
                            SvgIcon {
                                anchors.centerIn: parent
                                width: card.artist && card.artist.avatarUrl ? 40 : 48
                                height: width
                                source: "qrc:/sorvane/icons/person.svg"
                                color: Qt.rgba(1, 1, 1, 0.24)
                            }
                        }
                    }
                }
            }
            Rectangle {
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                width: 27
                height: 27
                radius: 13.5
                color: "#0e0e11"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.1)
                SourceServiceIcon {
                    anchors.centerIn: parent
                    source: card.artist ? card.artist.source : 0
                    size: 17
                }
            }
        }
        Item { width: 1; height: 10 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                width: Math.min(implicitWidth, 140 - (seal.visible ? 16 : 0))
                text: card.artist ? card.artist.username : ""
                font.pixelSize: 14
                font.weight: Font.DemiBold
                font.family: ShellAppearance.fontFamily
                color: card.hovered ? card.accent : "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignHCenter
            }
            SvgIcon {
                id: seal
                objectName: "verifiedSeal"
                anchors.verticalCenter: parent.verticalCenter
                visible: card.artist ? card.artist.verified : false
                width: 12
                height: 12
                source: "qrc:/sorvane/icons/check_seal.svg"
                color: card.accent
            }
        }
        Item { width: 1; height: 2 }
        Text {
            width: parent.width
            text: card.followersText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 12
            font.family: ShellAppearance.fontFamily
            color: Qt.rgba(1, 1, 1, 0.5)
            elide: Text.ElideRight
        }
    }
}

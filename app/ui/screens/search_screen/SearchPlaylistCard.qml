import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// A playlist hit of any service: cover with the source label, play button on hover, title and count.
Item {
    id: card
    // A call into AppStrings alone would not be evaluated again on a language change; reading isEn here makes it so.
    readonly property string countText: { ShellLanguage.isEn; return AppStrings.tracksCount(card.playlist ? card.playlist.trackCount : 0); }
    objectName: "playlistCard"

    property var playlist: ({})
    signal tapped()

    readonly property bool hovered: hover.hovered
    readonly property color accent: ShellAppearance.theme.accent
    readonly property string subtitle: playlist && playlist.subtitle ? String(playlist.subtitle) : ""

    width: 120
    height: column.implicitHeight

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.tapped() }

    Column {
        id: column
        width: parent.width
        Rectangle {
            width: 120
            height: 120
            radius: 10
            color: "#141418"
            NetworkImageView {
                anchors.fill: parent
                radius: 10
                source: card.playlist && card.playlist.coverUrl ? card.playlist.coverUrl : ""
                errorFallback: Component {
                    Item {
                        SvgIcon {
                            anchors.centerIn: parent
                            width: 38
                            height: 38
                            source: "qrc:/sorvane/icons/album_stack.svg"
                            color: Qt.rgba(1, 1, 1, 0.24)
                        }
                    }
                }
            }
            Rectangle {
                x: 6
                y: 6
                width: label.implicitWidth + 10
                height: label.implicitHeight + 6
                radius: 5
                color: Qt.rgba(0, 0, 0, 0.8)
                border.width: 0.5
                border.color: Qt.rgba(1, 1, 1, 0.1)
                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 3
                    SourceServiceIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        source: card.playlist ? card.playlist.source : 0
                        size: 10
                    }
                    Text {
                        text: card.playlist && card.playlist.sourceName ? String(card.playlist.sourceName).toUpperCase() : ""
                        font.pixelSize: 9
                        font.weight: Font.Bold
                        font.letterSpacing: 0.4
                        font.family: ShellAppearance.fontFamily
                        color: "white"
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                visible: card.hovered
                color: Qt.rgba(0, 0, 0, 0.35)
                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    color: card.accent
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        source: "qrc:/sorvane/icons/play.svg"
                        color: "white"
                    }
                }
            }
        }
        Item { width: 1; height: 6 }
        Text {
            width: parent.width
            text: card.playlist && card.playlist.title ? String(card.playlist.title) : ""
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.family: ShellAppearance.fontFamily
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item { width: 1; height: 1 }
        Text {
            objectName: "playlistMeta"
            width: parent.width
            text: card.countText + (card.subtitle !== "" ? " • " + card.subtitle : "")
            font.pixelSize: 11
            font.family: ShellAppearance.fontFamily
            color: Qt.rgba(1, 1, 1, 0.5)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}

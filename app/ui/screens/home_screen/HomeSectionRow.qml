import QtQuick
import QtQuick.Layouts
import Sorvane

// One recommendation section: its header with "Play all" and a horizontal row of track cards.
Item {
    id: row
    objectName: "homeSection"
    property var section
    property int sectionIndex: 0
    property HomeScreenController controller
    readonly property bool english: ShellLanguage.isEn
    readonly property color primary: ShellAppearance.theme.accent
    readonly property var tracks: section ? section.tracks : []

    // The service names its icons; these are the glyphs drawn for them.
    function iconFile(name) {
        const files = { auto_awesome: "sparkles", favorite: "heart", person: "person", queue_music: "queue_music",
                        trending_up: "trending" };
        return files[name] || "music_list";
    }

    implicitHeight: header.height + 12 + 220

    RowLayout {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        spacing: 10
        SvgIcon {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            source: "qrc:/sorvane/icons/browse/" + row.iconFile(row.section ? row.section.icon : "") + ".svg"
            color: row.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                objectName: "sectionTitle"
                Layout.fillWidth: true
                text: row.section ? row.section.title : ""
                color: "white"
                font.pixelSize: 16
                font.weight: Font.Bold
                font.family: ShellAppearance.fontFamily
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.section ? row.section.subtitle : ""
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 12
                font.family: ShellAppearance.fontFamily
                elide: Text.ElideRight
            }
        }
        Rectangle {
            objectName: "playAllButton"
            Layout.preferredWidth: playAll.implicitWidth + 22
            Layout.preferredHeight: 30
            radius: 15
            color: playAllArea.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.22)
            Row {
                id: playAll
                anchors.centerIn: parent
                spacing: 6
                SvgIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 13
                    height: 13
                    source: "qrc:/sorvane/icons/browse/play.svg"
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.english ? "Play all" : "Слушать всё"
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.family: ShellAppearance.fontFamily
                }
            }
            MouseArea {
                id: playAllArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.controller.playAll(row.sectionIndex)
            }
        }
    }

    MouseWheelHorizontalScroll {
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        height: 220
        controller: cards
        ListView {
            id: cards
            objectName: "sectionCards"
            anchors.fill: parent
            orientation: ListView.Horizontal
            spacing: 14
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: row.tracks.length
            delegate: TrackCard {
                cardWidth: 148
                track: row.tracks[model.index]
                queue: row.tracks
                index: model.index
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The left pane of a playlist page: back, cover, title, owner, count and length, play all, add to
// queue, shuffle and the more-options menu, and a SoundCloud playlist's description.
Column {
    id: pane

    property PlaylistPageController controller
    // Only the shown copy of the pane (wide or narrow) carries the object names the tests look for.
    property bool active: true
    signal backRequested()

    readonly property bool english: ShellLanguage.isEn
    readonly property string font: ShellAppearance.fontFamily
    readonly property bool hasTracks: controller && controller.trackCount > 0
    readonly property string p: active ? "" : "hidden_"

    spacing: 0

    // Back
    Rectangle {
        objectName: pane.p + "playlistBackButton"
        width: backRow.implicitWidth + 22
        height: 32
        radius: 9
        color: backArea.pressed ? Qt.rgba(1, 1, 1, 0.12) : backArea.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        Row {
            id: backRow
            anchors.centerIn: parent
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14
                source: "qrc:/sorvane/icons/playlist/chevron_left.svg"
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pane.english ? "Back" : "Назад"
                color: "white"
                font.family: pane.font
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
        MouseArea {
            id: backArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: pane.backRequested()
        }
    }

    Item { width: 1; height: 22 }

    PlaylistCover {
        anchors.horizontalCenter: parent.horizontalCenter
        controller: pane.controller
        namePrefix: pane.p
    }

    Item { width: 1; height: 22 }

    Text {
        objectName: pane.p + "playlistPageTitle"
        width: parent.width
        text: pane.controller ? pane.controller.title : ""
        color: "white"
        font.family: pane.font
        font.pixelSize: 24
        font.weight: Font.Bold
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    Item { width: 1; height: 8 }

    Row {
        width: parent.width
        spacing: 8
        SourceServiceIcon {
            anchors.verticalCenter: parent.verticalCenter
            source: pane.controller ? pane.controller.source : 0
            size: 16
        }
        Text {
            objectName: pane.p + "playlistOwner"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 32
            text: pane.controller ? pane.controller.ownerText : ""
            color: Qt.rgba(1, 1, 1, 0.72)
            font.family: pane.font
            font.pixelSize: 14
            elide: Text.ElideRight
        }
    }

    Item { width: 1; height: metaText.visible ? 6 : 0 }
    Text {
        id: metaText
        objectName: pane.p + "playlistPageMeta"
        visible: text.length > 0
        width: parent.width
        text: pane.controller ? pane.controller.metaLine : ""
        color: Qt.rgba(1, 1, 1, 0.5)
        font.family: pane.font
        font.pixelSize: 13
        elide: Text.ElideRight
    }

    Item { width: 1; height: 20 }

    // Play all
    Rectangle {
        objectName: pane.p + "playlistPlayAll"
        readonly property bool enabledLook: pane.hasTracks
        width: parent.width
        height: 44
        radius: 22
        color: enabledLook ? (playArea.pressed ? "#dcdce0" : "white") : Qt.rgba(1, 1, 1, 0.24)
        Row {
            anchors.centerIn: parent
            spacing: 8
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 16; height: 16
                source: "qrc:/sorvane/icons/playlist/play.svg"
                color: "black"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pane.english ? "Play all" : "Слушать всё"
                color: "black"
                font.family: pane.font
                font.pixelSize: 15
                font.weight: Font.Bold
            }
        }
        MouseArea {
            id: playArea
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: if (pane.hasTracks) pane.controller.playAll()
        }
    }

    Item { width: 1; height: 10 }

    Row {
        width: parent.width
        spacing: 8
        Rectangle {
            objectName: pane.p + "playlistAddToQueue"
            width: parent.width - 2 * (38 + parent.spacing)
            height: 38
            radius: 19
            color: queueArea.pressed ? Qt.rgba(1, 1, 1, 0.16) : queueArea.containsMouse ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.08)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
            opacity: pane.hasTracks ? 1 : 0.5
            Row {
                anchors.centerIn: parent
                spacing: 7
                SvgIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 15; height: 15
                    source: "qrc:/sorvane/icons/playlist/plus.svg"
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.english ? "Add to queue" : "В очередь"
                    color: "white"
                    font.family: pane.font
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            MouseArea {
                id: queueArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: if (pane.hasTracks) pane.controller.addAllToQueue()
            }
        }
        ShellIconButton {
            objectName: pane.p + "playlistShuffle"
            size: 38
            iconSize: 16
            icon: "qrc:/sorvane/icons/playlist/shuffle.svg"
            iconColor: "white"
            fillColor: Qt.rgba(1, 1, 1, 0.08)
            hoverFill: Qt.rgba(1, 1, 1, 0.14)
            borderColor: Qt.rgba(1, 1, 1, 0.1)
            borderWidth: 1
            opacity: pane.hasTracks ? 1 : 0.5
            tooltip: pane.english ? "Shuffle" : "Перемешать"
            onClicked: if (pane.hasTracks) pane.controller.shuffleAll()
        }
        PlaylistMoreMenu {
            controller: pane.controller
            namePrefix: pane.p
        }
    }

    Item { width: 1; height: descriptionText.visible ? 18 : 0 }
    Text {
        id: descriptionText
        objectName: pane.p + "playlistDescription"
        visible: pane.controller !== null && !pane.controller.isService && pane.controller.description.length > 0
        width: parent.width
        text: pane.controller ? pane.controller.description : ""
        color: Qt.rgba(1, 1, 1, 0.62)
        font.family: pane.font
        font.pixelSize: 13
        lineHeight: 1.25
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}

import QtQuick
import Sorvane

// The square tile of a track in rows and grids: cover with the service badge, the playing mark,
// the cover buttons on hover, title and artist links below. A click plays the track from `queue`.
Item {
    id: card
    objectName: "trackCard"

    property var track
    property var queue: []
    property int index: 0
    // Fixed width; the grid sizes the card when left at -1.
    property real cardWidth: -1

    readonly property bool hovered: hover.hovered
    readonly property bool isCurrent: track !== undefined && track !== null && TrackViews.currentTrackId === track.id
    readonly property bool isPlayingThis: isCurrent && TrackViews.isPlaying
    readonly property bool liked: { TrackViews.likesRevision; return track ? TrackViews.isLiked(track.id) : false; }
    readonly property bool english: ShellLanguage.isEn
    readonly property color green: "#2ED970"

    width: cardWidth >= 0 ? cardWidth : implicitWidth
    implicitWidth: 160
    implicitHeight: column.implicitHeight
    scale: hovered ? 1.03 : 1
    Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
    layer.enabled: hovered

    HoverHandler { id: hover }

    MouseArea {
        id: pointer
        objectName: "trackCardArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) TrackViews.addToPlaylist(card.track);
            else TrackViews.play(card.track, card.queue, card.index);
        }
        onPressAndHold: TrackViews.addToPlaylist(card.track)
    }

    Column {
        id: column
        width: parent.width
        spacing: 0

        Item {
            id: cover
            width: column.width
            height: width

            // The shadow only while it shows: most cards never need one.
            LazyGlow {
                anchors.fill: frame
                anchors.topMargin: 6
                anchors.bottomMargin: -6
                shown: card.isPlayingThis || card.hovered
                keepBuilt: false
                glowRadius: card.isPlayingThis ? 10 : 7
                spread: 0.1
                cornerRadius: 12 + glowRadius
                color: card.isPlayingThis ? Qt.rgba(0.18, 0.85, 0.44, 0.30) : Qt.rgba(0, 0, 0, 0.45)
            }
            // Its fill is also the plain square shown while a picture loads (the picture's inset,
            // rounded to 11, is the fill's own inner edge): a second square of the same colour over
            // it drew the same pixels again, on every loading card of an answer's frame.
            Rectangle {
                id: frame
                anchors.fill: parent
                radius: 12
                color: "#16161A"
                border.width: card.isPlayingThis ? 1.5 : 1
                border.color: card.isPlayingThis ? Qt.rgba(0.18, 0.85, 0.44, 0.80)
                                                 : card.hovered ? Qt.rgba(1, 1, 1, 0.22) : Qt.rgba(1, 1, 1, 0.06)
                Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
            }

            NetworkImageView {
                id: artwork
                objectName: "cardArtwork"
                anchors.fill: parent
                anchors.margins: 1
                radius: 11
                holdsRounding: true
                source: card.track && card.track.highResArtworkUrl ? card.track.highResArtworkUrl : ""
                errorFallback: Component {
                    Rectangle {
                        color: "#16161A"
                        radius: 11
                        SvgIcon {
                            anchors.centerIn: parent
                            width: 42
                            height: 42
                            source: "qrc:/sorvane/icons/album.svg"
                            color: Qt.rgba(1, 1, 1, 0.24)
                        }
                    }
                }
            }

            // Service badge.
            Rectangle {
                x: 8
                y: 8
                width: 26
                height: 26
                radius: 13
                color: Qt.rgba(0, 0, 0, 0.72)
                border.width: 0.5
                border.color: Qt.rgba(1, 1, 1, 0.12)
                SourceServiceIcon {
                    anchors.centerIn: parent
                    source: card.track ? card.track.source : 0
                    size: 14
                }
            }

            // "Playing" pill, made only on the playing card.
            Loader {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 8
                active: card.isPlayingThis
                sourceComponent: Rectangle {
                    objectName: "playingPill"
                    width: pill.implicitWidth + 14
                    height: pill.implicitHeight + 7
                    radius: 8
                    color: Qt.rgba(0, 0, 0, 0.80)
                    border.width: 0.8
                    border.color: Qt.rgba(0.18, 0.85, 0.44, 0.45)
                    Row {
                        id: pill
                        anchors.centerIn: parent
                        spacing: 4
                        Rectangle { width: 5; height: 5; radius: 2.5; color: card.green; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: card.english ? "Playing" : "Играет"
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            font.family: ShellAppearance.fontFamily
                            color: card.green
                        }
                    }
                }
            }

            // Cover buttons, made when they first show (hover or a like).
            Loader {
                id: buttons
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 6
                property bool wanted: false
                readonly property bool shown: card.hovered || card.liked
                onShownChanged: if (shown) wanted = true
                Component.onCompleted: wanted = shown
                active: wanted
                opacity: shown ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
                sourceComponent: Row {
                    spacing: 5
                    layoutDirection: Qt.RightToLeft

                    CoverActionButton {
                        objectName: "likeButton"
                        icon: card.liked ? "heart_fill" : "heart"
                        iconColor: card.liked ? "#FF3B5C" : "white"
                        tooltip: card.liked ? (card.english ? "Favorited" : "В избранном")
                                            : (card.english ? "Add to favorites" : "В избранное")
                        onTriggered: TrackViews.toggleLike(card.track)
                    }
                    CoverActionButton {
                        visible: card.hovered
                        icon: "queue"
                        tooltip: card.english ? "Add to queue" : "Добавить в очередь"
                        onTriggered: TrackViews.addToQueue(card.track)
                    }
                    CoverActionButton {
                        objectName: "cardAddToPlaylist"
                        visible: card.hovered
                        icon: "plus"
                        tooltip: card.english ? "Add to playlist" : "Добавить в плейлист"
                        onTriggered: TrackViews.addToPlaylist(card.track)
                    }
                }
            }
        }

        Item { width: 1; height: 9 }
        Text {
            objectName: "cardTitle"
            width: column.width
            text: card.track ? card.track.title : ""
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.family: ShellAppearance.fontFamily
            color: card.isPlayingThis ? ShellAppearance.theme.accent : "white"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item { width: 1; height: 2 }
        ClickableArtistsText {
            width: column.width
            measured: false
            track: card.track
            pixelSize: 11.5
            color: Qt.rgba(1, 1, 1, 0.54)
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The list row of a track: artwork, title, service, artist links, likes, offline state, duration,
// quick actions and the track menu (menu button or a right click anywhere on the row).
Item {
    id: row
    objectName: "trackTile"

    property var track
    property int index: 0
    property var queue: []
    property bool showIndex: false
    // A list model that plays its own shown rows (a long library list: no queue copied per row).
    property QtObject playlistModel: null

    readonly property bool english: ShellLanguage.isEn
    readonly property bool isCurrent: track !== undefined && track !== null && TrackViews.currentTrackId === track.id
    readonly property bool isPlayingThis: isCurrent && TrackViews.isPlaying
    readonly property bool isDownloaded: { TrackViews.offlineRevision; return track ? TrackViews.isDownloaded(track.id) : false; }
    readonly property bool isDownloading: { TrackViews.offlineRevision; return track ? TrackViews.isDownloading(track.id) : false; }
    readonly property real downloadProgress: { TrackViews.offlineRevision; return track ? TrackViews.downloadProgress(track.id) : 0; }
    readonly property bool isLocalListed: { TrackViews.localRevision; return track ? TrackViews.isLocalListed(track) : false; }
    readonly property bool liked: { TrackViews.likesRevision; return track ? TrackViews.isLiked(track.id) : false; }
    readonly property var scheme: ShellAppearance.theme
    readonly property color variant: scheme.onSurfaceVariant

    implicitHeight: box.implicitHeight + 4
    implicitWidth: 480

    function openMenu(item, x, y) {
        const names = TrackViews.artistNames(track);
        menu.names = names;
        menu.entries = TrackViews.menuItems(TrackViews.isDownloaded(track.id), TrackViews.isLocalListed(track), names);
        menu.downloaded = TrackViews.isDownloaded(track.id);
        const p = item.mapToItem(row, x, y);
        menu.popup(row, p.x, p.y);
    }

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        implicitHeight: content.implicitHeight + 12
        radius: 10
        color: row.isCurrent ? Qt.rgba(row.scheme.surfaceContainerHigh.r, row.scheme.surfaceContainerHigh.g,
                                       row.scheme.surfaceContainerHigh.b, 0.6)
                             : tap.containsMouse ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
        border.width: row.isCurrent ? 1 : 0
        border.color: Qt.rgba(row.scheme.outline.r, row.scheme.outline.g, row.scheme.outline.b, 0.2)

        MouseArea {
            id: tap
            objectName: "trackTileArea"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onPressed: (mouse) => { if (mouse.button === Qt.RightButton) row.openMenu(tap, mouse.x, mouse.y); }
            onClicked: (mouse) => {
                if (mouse.button !== Qt.LeftButton) return;
                if (row.playlistModel) row.playlistModel.tapRow(row.index);
                else TrackViews.tapRow(row.track, row.queue, row.index);
            }
        }

        Row {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 0

            Text {
                visible: row.showIndex
                width: visible ? 36 : 0
                anchors.verticalCenter: parent.verticalCenter
                text: row.index + 1
                horizontalAlignment: Text.AlignHCenter
                rightPadding: 8
                font.family: ShellAppearance.monoFontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: row.isCurrent ? row.scheme.accent : Qt.rgba(row.variant.r, row.variant.g, row.variant.b, 0.6)
            }

            Item {
                id: art
                width: 42
                height: 42
                anchors.verticalCenter: parent.verticalCenter
                readonly property string local: row.track ? TrackViews.localArtworkUrl(row.track) : ""
                NetworkImageView {
                    anchors.fill: parent
                    radius: 6
                    source: art.local !== "" ? art.local : (row.track && row.track.highResArtworkUrl ? row.track.highResArtworkUrl : "")
                    headers: row.track ? TrackViews.artworkHeaders(row.track) : ({})
                    placeholder: Component { Rectangle { radius: 6; color: Qt.darker(row.scheme.surfaceContainerHigh, 0.8) } }
                    errorFallback: Component {
                        Rectangle {
                            radius: 6
                            color: Qt.darker(row.scheme.surfaceContainerHigh, 0.8)
                            SvgIcon {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                source: "qrc:/sorvane/icons/music_note.svg"
                                color: row.variant
                            }
                        }
                    }
                }
                Rectangle {
                    visible: row.isCurrent
                    anchors.fill: parent
                    radius: 6
                    color: Qt.rgba(0, 0, 0, 0.55)
                    Row {
                        visible: row.isPlayingThis
                        anchors.centerIn: parent
                        spacing: 2
                        Repeater {
                            model: 3
                            Rectangle {
                                required property int index
                                width: 4
                                height: 6 + 8 * Math.abs(Math.sin(phase.value + index))
                                anchors.bottom: parent ? parent.bottom : undefined
                                color: row.scheme.accent
                            }
                        }
                    }
                    SvgIcon {
                        visible: !row.isPlayingThis
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        source: "qrc:/sorvane/icons/play.svg"
                        color: row.scheme.accent
                    }
                    // The bars bounce about 35 px a second: 30 steps a second, and only while shown.
                    PacedClock {
                        id: phaseClock
                        period: 900
                        steps: 27
                        running: row.isPlayingThis && row.visible
                                 && row.Window.visibility !== Window.Hidden && row.Window.visibility !== Window.Minimized
                    }
                    QtObject {
                        id: phase
                        readonly property real value: phaseClock.value * Math.PI * 2
                    }
                }
                Rectangle {
                    visible: row.track && row.track.isExplicit && TrackViews.showExplicitBadge
                    x: 2
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    width: e.implicitWidth + 6
                    height: e.implicitHeight + 2
                    radius: 3
                    color: Qt.rgba(0, 0, 0, 0.85)
                    border.width: 0.8
                    border.color: Qt.rgba(1, 1, 1, 0.75)
                    Text { id: e; anchors.centerIn: parent; text: "18+"; color: "white"; font.pixelSize: 7; font.weight: Font.ExtraBold }
                }
            }
            Item { width: 12; height: 1 }

            Column {
                id: texts
                width: content.width - art.width - 12 - (row.showIndex ? 36 : 0) - trailing.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "tileTitle"
                    width: parent.width
                    text: row.track ? row.track.title : ""
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    font.letterSpacing: -0.2
                    font.weight: row.isCurrent ? Font.Bold : Font.DemiBold
                    color: row.isCurrent ? row.scheme.accent : row.scheme.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    width: parent.width
                    spacing: 0
                    SourceServiceIcon {
                        id: service
                        anchors.verticalCenter: parent.verticalCenter
                        source: row.track ? row.track.source : 0
                        size: 16
                    }
                    Item { width: service.width > 0 ? 6 : 0; height: 1 }
                    ClickableArtistsText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - service.width - 6 - extras.width)
                        track: row.track
                        pixelSize: 11
                        color: row.variant
                    }
                    Row {
                        id: extras
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 0
                        Item { visible: seal.visible; width: 4; height: 1 }
                        SvgIcon {
                            id: seal
                            visible: row.track ? TrackViews.isSoundCloudVerified(row.track) : false
                            width: 12
                            height: 12
                            source: "qrc:/sorvane/icons/check_seal.svg"
                            color: "#2ED970"
                        }
                        Item { visible: likes.visible; width: 8; height: 1 }
                        Row {
                            id: likes
                            visible: row.track && row.track.likesCount > 0
                            spacing: 3
                            SvgIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 10
                                height: 10
                                source: "qrc:/sorvane/icons/heart_fill.svg"
                                color: Qt.rgba(row.variant.r, row.variant.g, row.variant.b, 0.6)
                            }
                            Text {
                                text: row.track ? TrackViews.compactCount(row.track.likesCount) : ""
                                font.family: ShellAppearance.monoFontFamily
                                font.pixelSize: 10
                                color: Qt.rgba(row.variant.r, row.variant.g, row.variant.b, 0.6)
                            }
                        }
                    }
                }
            }

            Row {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0
                Item {
                    visible: row.isDownloading || row.isDownloaded
                    width: 22
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    ProgressRingView {
                        visible: row.isDownloading
                        width: 14
                        height: 14
                        progress: row.downloadProgress
                    }
                    SvgIcon {
                        visible: !row.isDownloading && row.isDownloaded
                        width: 14
                        height: 14
                        source: "qrc:/sorvane/icons/downloaded.svg"
                        color: "#2ED970"
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.track ? row.track.formattedDuration : ""
                    rightPadding: 4
                    font.family: ShellAppearance.monoFontFamily
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: row.variant
                }
                TileIconButton {
                    objectName: "tileAddToPlaylist"
                    icon: "plus"
                    tooltip: row.english ? "Add to playlist" : "Добавить в плейлист"
                    iconColor: Qt.rgba(row.variant.r, row.variant.g, row.variant.b, 0.8)
                    onTriggered: TrackViews.addToPlaylist(row.track)
                }
                TileIconButton {
                    objectName: "tileAddToQueue"
                    icon: "queue"
                    tooltip: row.english ? "Add to queue" : "Добавить в очередь"
                    iconColor: Qt.rgba(row.variant.r, row.variant.g, row.variant.b, 0.8)
                    onTriggered: TrackViews.addToQueue(row.track)
                }
                TileIconButton {
                    objectName: "tileLike"
                    icon: row.liked ? "heart_fill" : "heart"
                    iconColor: row.liked ? "#FF3B5C" : Qt.rgba(row.variant.r, row.variant.g, row.variant.b, 0.8)
                    tooltip: row.liked ? (row.english ? "Favorited" : "В любимых") : (row.english ? "Add to favorites" : "Добавить в любимые")
                    onTriggered: TrackViews.toggleLike(row.track)
                }
                TileIconButton {
                    id: menuButton
                    icon: "more_vert"
                    iconColor: row.variant
                    onTriggered: row.openMenu(menuButton, 0, menuButton.height)
                }
            }
        }
    }

    Menu {
        id: menu
        margins: 8  // stays inside the window, whatever the button's place
        property var entries: []
        property var names: []
        property bool downloaded: false
        background: Rectangle {
            implicitWidth: 240
            color: "#16161B"
            radius: 12
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
        Repeater {
            model: menu.entries
            MenuItem {
                required property var modelData
                height: 48
                contentItem: Row {
                    spacing: 10
                    Item {
                        width: 20
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        SvgIcon {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            source: "qrc:/sorvane/icons/" + modelData.icon + ".svg"
                            color: modelData.color
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 190
                        text: modelData.text
                        elide: Text.ElideRight
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 13
                        color: modelData.color === "#ffff6b6b" ? "#FF6B6B" : "white"
                    }
                }
                background: Rectangle { color: parent.highlighted ? Qt.rgba(1, 1, 1, 0.06) : "transparent"; radius: 8 }
                onTriggered: TrackViews.handleAction(row.track, modelData.id, menu.names, menu.downloaded, row)
            }
        }
    }
}

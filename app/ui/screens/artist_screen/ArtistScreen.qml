import QtQuick
import QtQuick.Controls
import Sorvane

// The artist page: header (image, name, verified seal, followers), the action row and the artist's
// popular tracks, over the ambient backdrop. Opened through NavigationService.openArtist; the page
// host in the main screen pushes and closes it.
Item {
    id: page
    objectName: "artistScreen"

    property string name
    property var artist: null
    property int source: 0
    property real artistId: 0
    signal closeRequested()

    readonly property alias controller: ctl
    readonly property bool english: ShellLanguage.isEn
    readonly property bool narrow: width < 600
    readonly property color buttonColor: ShellAppearance.theme.effectiveButtonColor
    readonly property color onButton: ShellAppearance.luminance(buttonColor) > 0.5 ? "black" : "white"
    readonly property string fontFamily: ShellAppearance.fontFamily
    readonly property string icons: "qrc:/sorvane/icons/"
    // One copy of the list for every row's queue.
    readonly property var trackList: ctl.tracks

    function start() { ctl.open(page.name, page.artist, page.source, page.artistId); }

    ArtistScreenController {
        id: ctl
        onNotice: (text, ms) => snack.show(text, ms)
    }

    // The page hides the tab under it; the backdrop lies on an opaque base.
    Rectangle { anchors.fill: parent; color: "#080809" }
    AmbientAuraBackground { anchors.fill: parent }

    Flickable {
        id: scroller
        objectName: "artistScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: content
            width: scroller.width
            readonly property real side: page.narrow ? 16 : 32
            topPadding: 12
            spacing: 0

            ShellIconButton {
                id: backButton
                objectName: "artistBackButton"
                x: content.side - 8
                size: 40
                iconSize: 20
                icon: "browse/arrow_back"
                tooltip: ShellLanguage.pick("Назад", "Back")
                onClicked: page.closeRequested()
            }

            Item { width: 1; height: 8 }

            // Header
            Item {
                id: header
                x: content.side
                width: content.width - 2 * content.side
                height: Math.max(avatar.height, info.implicitHeight)

                Item {
                    id: avatar
                    width: page.narrow ? 104 : 130
                    height: width
                    ShellShadow {
                        anchors.fill: avatarDisc
                        shadowSource: avatarDisc
                        cornerRadius: avatarDisc.width / 2
                        radius: 18
                        samples: 37
                        verticalOffset: 6
                        color: "#80000000"
                    }
                    Item {
                        id: avatarDisc
                        anchors.fill: parent
                        Rectangle {
                            id: gradientDisc
                            anchors.fill: parent
                            radius: width / 2
                            visible: ctl.avatarUrl === "" || picture.status === NetworkImageLoader.Error
                            gradient: Gradient {
                                orientation: Gradient.Vertical
                                GradientStop {
                                    position: 0.0
                                    color: Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.7)
                                }
                                GradientStop {
                                    position: 0.5
                                    color: Qt.rgba(ShellAppearance.theme.surfaceContainerHigh.r,
                                                   ShellAppearance.theme.surfaceContainerHigh.g,
                                                   ShellAppearance.theme.surfaceContainerHigh.b, 0.5)
                                }
                                GradientStop { position: 1.0; color: "#16161B" }
                            }
                            rotation: -45
                        }
                        NetworkImageView {
                            id: picture
                            objectName: "artistImage"
                            anchors.fill: parent
                            radius: width / 2
                            visible: ctl.avatarUrl !== ""
                            source: ctl.avatarUrl
                            errorFallback: Component { Item {} }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "transparent"
                            border.width: 2
                            border.color: Qt.rgba(1, 1, 1, 0.85)
                        }
                    }
                }

                Column {
                    id: info
                    anchors.left: avatar.right
                    anchors.leftMargin: page.narrow ? 16 : 24
                    anchors.right: parent.right
                    anchors.verticalCenter: avatar.verticalCenter
                    spacing: 6

                    Row {
                        spacing: 6
                        Text {
                            text: ShellLanguage.pick("ИСПОЛНИТЕЛЬ", "ARTIST")
                            color: Qt.rgba(1, 1, 1, 0.6)
                            font.family: page.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.Bold
                            font.letterSpacing: 1.6
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        SvgIcon {
                            objectName: "artistVerifiedSeal"
                            visible: ctl.verified
                            width: 14
                            height: 14
                            source: page.icons + "check_seal.svg"
                            color: "#2ED970"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Text {
                        objectName: "artistName"
                        width: parent.width
                        text: ctl.displayName
                        color: "white"
                        font.family: page.fontFamily
                        font.pixelSize: page.narrow ? 28 : 40
                        font.weight: Font.Black
                        font.letterSpacing: -0.6
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Row {
                        objectName: "artistFollowers"
                        visible: ctl.followersText !== ""
                        spacing: 6
                        SvgIcon {
                            width: 16
                            height: 16
                            source: page.icons + "browse/people.svg"
                            color: Qt.rgba(1, 1, 1, 0.6)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: ctl.followersText
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.family: page.fontFamily
                            font.pixelSize: 13
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }

            Item { width: 1; height: 20 }

            // The action row, once there is something to act on.
            Flow {
                id: actions
                objectName: "artistActions"
                x: content.side
                width: content.width - 2 * content.side
                spacing: 10
                visible: !ctl.isLoading && ctl.trackCount > 0
                height: visible ? implicitHeight : 0

                ShellTextButton {
                    objectName: "artistPlayAll"
                    text: ShellLanguage.pick("Слушать всё", "Play all")
                    leadingIcon: "browse/play"
                    fill: page.buttonColor
                    fillText: page.onButton
                    radius: 20
                    minHeight: 40
                    horizontalPadding: 18
                    fontFamily: page.fontFamily
                    onClicked: ctl.playAll()
                }
                ShellTextButton {
                    objectName: "artistShuffle"
                    kind: "outlined"
                    text: ShellLanguage.pick("Перемешать", "Shuffle")
                    leadingIcon: "browse/shuffle"
                    radius: 20
                    minHeight: 40
                    fontFamily: page.fontFamily
                    onClicked: ctl.shuffle()
                }
                ShellTextButton {
                    objectName: "artistFavorite"
                    kind: "outlined"
                    text: ctl.isFavorite ? ShellLanguage.pick("В избранном", "Favorited")
                                         : ShellLanguage.pick("В избранное", "Favorite")
                    leadingIcon: ctl.isFavorite ? "heart_fill" : "heart"
                    textColor: ctl.isFavorite ? "#2ED970" : "white"
                    outline: ctl.isFavorite ? Qt.rgba(0.18, 0.85, 0.44, 0.6) : Qt.rgba(1, 1, 1, hovered ? 0.34 : 0.2)
                    radius: 20
                    minHeight: 40
                    fontFamily: page.fontFamily
                    onClicked: ctl.toggleFavorite()
                }
                ShellTextButton {
                    objectName: "artistAddAll"
                    kind: "outlined"
                    text: ShellLanguage.pick("В очередь всё", "Add all to queue")
                    leadingIcon: "browse/queue_add"
                    radius: 20
                    minHeight: 40
                    fontFamily: page.fontFamily
                    onClicked: ctl.addAllToQueue()
                }
                ShellIconButton {
                    id: moreButton
                    objectName: "artistMore"
                    size: 40
                    iconSize: 18
                    icon: "library/more_horiz"
                    borderWidth: 1
                    borderColor: Qt.rgba(1, 1, 1, 0.2)
                    tooltip: ShellLanguage.pick("Дополнительно", "More options")
                    onClicked: moreMenu.opened ? moreMenu.close() : moreMenu.open()

                    Popup {
                        id: moreMenu
                        objectName: "artistMoreMenu"
                        y: moreButton.height + 6
                        // Kept inside the window on a narrow one.
                        margins: 8
                        padding: 6
                        width: 250
                        background: Rectangle {
                            color: "#1E1E26"
                            radius: 12
                            border.width: 1
                            border.color: Qt.rgba(1, 1, 1, 0.12)
                        }
                        contentItem: Column {
                            Repeater {
                                model: moreMenu.opened ? ctl.menuItems() : []
                                delegate: Rectangle {
                                    required property var modelData
                                    objectName: "artistMenu_" + modelData.value
                                    width: moreMenu.availableWidth
                                    height: 44
                                    radius: 8
                                    color: itemMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
                                    Row {
                                        anchors.left: parent.left
                                        anchors.leftMargin: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 12
                                        SvgIcon {
                                            width: 17
                                            height: 17
                                            source: modelData.icon
                                            color: Qt.rgba(1, 1, 1, 0.7)
                                            anchors.verticalCenter: parent.verticalCenter
                                        }
                                        Text {
                                            text: modelData.text
                                            color: "white"
                                            font.family: page.fontFamily
                                            font.pixelSize: 14
                                            anchors.verticalCenter: parent.verticalCenter
                                        }
                                    }
                                    MouseArea {
                                        id: itemMouse
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: {
                                            const value = modelData.value;
                                            moreMenu.close();
                                            ctl.runMenuItem(value);
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                ShellTextButton {
                    objectName: "artistSupport"
                    visible: ctl.showSupport
                    kind: "outlined"
                    text: ShellLanguage.pick("Поддержать", "Support")
                    leadingIcon: "browse/support"
                    textColor: "#FFCC00"
                    outline: Qt.rgba(1, 0.8, 0, hovered ? 0.7 : 0.45)
                    radius: 20
                    minHeight: 40
                    fontFamily: page.fontFamily
                    onClicked: ctl.openArtistPage()
                }
            }

            Item { width: 1; height: actions.visible ? 28 : 8 }

            // The heading leads on to every track of the artist, in the search across the services.
            Item {
                objectName: "artistPopularHeading"
                x: content.side
                width: heading.width
                height: heading.height
                opacity: popularArea.containsMouse ? 0.8 : 1
                Row {
                    id: heading
                    spacing: 4
                    Text {
                        text: ShellLanguage.pick("Популярные треки", "Popular Tracks")
                        color: "white"
                        font.family: page.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    SvgIcon {
                        width: 22
                        height: 22
                        source: page.icons + "browse/chevron_right.svg"
                        color: Qt.rgba(1, 1, 1, 0.6)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    id: popularArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: NavigationService.openSearch(ctl.displayName !== "" ? ctl.displayName : ctl.name)
                }
            }

            Item { width: 1; height: 12 }

            // Body: waiting, error, nothing, or the rows.
            Item {
                x: content.side - 4
                width: content.width - 2 * content.side + 8
                height: ctl.isLoading || ctl.error !== "" || ctl.trackCount === 0 ? 160 : rows.implicitHeight

                BusyIndicator {
                    objectName: "artistLoading"
                    anchors.centerIn: parent
                    running: ctl.isLoading
                    visible: ctl.isLoading
                }
                Column {
                    objectName: "artistError"
                    anchors.centerIn: parent
                    visible: !ctl.isLoading && ctl.error !== ""
                    spacing: 14
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: ctl.error
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.family: page.fontFamily
                        font.pixelSize: 14
                    }
                    ShellTextButton {
                        objectName: "artistRetry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: ShellLanguage.pick("Повторить", "Retry")
                        fill: page.buttonColor
                        fillText: page.onButton
                        radius: 18
                        onClicked: ctl.retry()
                    }
                }
                Text {
                    objectName: "artistEmpty"
                    anchors.centerIn: parent
                    visible: !ctl.isLoading && ctl.error === "" && ctl.trackCount === 0
                    text: ShellLanguage.pick("У этого исполнителя пока нет треков", "This artist has no tracks yet")
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.family: page.fontFamily
                    font.pixelSize: 14
                }
                Column {
                    id: rows
                    objectName: "artistTracks"
                    width: parent.width
                    visible: !ctl.isLoading && ctl.error === "" && ctl.trackCount > 0
                    Repeater {
                        model: rows.visible ? page.trackList : []
                        delegate: TrackTile {
                            required property var modelData
                            required property int index
                            width: rows.width
                            track: modelData
                            queue: page.trackList
                        }
                    }
                }
            }

            // Clear of the player bar.
            Item { width: 1; height: 120 }
        }
    }

    ArtistSnackBar { id: snack; z: 10 }
}

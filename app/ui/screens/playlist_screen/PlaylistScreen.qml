import QtQuick
import QtQuick.Controls
import Sorvane

// A playlist as a page: cover, title, owner, count and length, the play, queue and shuffle buttons,
// the more-options menu and (SoundCloud) the description on the left; the tracks as a list or a grid
// on the right. Under 720 px the pane sits above the tracks and the whole page scrolls as one.
// Opened with `soundCloudPlaylist` (a library SoundCloud playlist) or `serviceRequest` (any other).
Item {
    id: page
    objectName: "playlistScreen"

    property var soundCloudPlaylist: null
    property var serviceRequest: null
    signal closeRequested()

    readonly property alias controller: ctl
    readonly property bool english: ShellLanguage.isEn
    readonly property bool wide: width >= 720
    readonly property string font: ShellAppearance.fontFamily
    readonly property bool tracksEmpty: ctl.trackCount === 0

    // Starts the loads; the page stack calls it once the inputs are set.
    function start() {
        if (serviceRequest) ctl.openServiceValue(serviceRequest);
        else if (soundCloudPlaylist) ctl.openSoundCloudValue(soundCloudPlaylist);
    }
    function showSnack(text, durationMs, tone) { snack.show(text, durationMs, tone); }

    PlaylistPageController {
        id: ctl
        onSnackBar: (text, durationMs, tone) => page.showSnack(text, durationMs, tone)
        onCloseRequested: page.closeRequested()
        onConfirmDeleteRequested: (title) => {
            deleteDialog.title = page.english ? "Delete playlist?" : "Удалить плейлист?";
            deleteDialog.text = page.english
                ? "“" + title + "” will be deleted with its tracks list. This cannot be undone."
                : "Плейлист «" + title + "» будет удалён. Это действие нельзя отменить.";
            deleteDialog.ask();
        }
    }

    // The page is opaque over the tabs: the backdrop of the main screen, drawn again.
    Rectangle { anchors.fill: parent; color: "#09090a" }
    AmbientAuraBackground { anchors.fill: parent }
    // Clicks never fall through to the tab under the page.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }

    // ---- wide: the pane in its own 320 px column, the tracks beside it
    Item {
        id: wideLayout
        anchors.fill: parent
        visible: page.wide

        Flickable {
            id: paneScroller
            objectName: "playlistPaneScroller"
            x: 24
            y: 0
            width: 320
            height: parent.height
            contentHeight: widePane.implicitHeight + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            PlaylistLeftPane {
                id: widePane
                y: 20
                width: parent.width
                controller: ctl
                active: page.wide
                onBackRequested: page.closeRequested()
            }
        }
        PlaylistTrackSection {
            anchors.left: paneScroller.right
            anchors.leftMargin: 28
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.top: parent.top
            anchors.topMargin: 20
            anchors.bottom: parent.bottom
            controller: ctl
            shrinkWrap: false
            active: page.wide
        }
    }

    // ---- narrow: one column that scrolls as a whole
    Flickable {
        id: narrowScroller
        objectName: "playlistNarrowScroller"
        anchors.fill: parent
        visible: !page.wide
        contentHeight: narrowColumn.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Column {
            id: narrowColumn
            x: 16
            y: 16
            width: narrowScroller.width - 32
            spacing: 24
            PlaylistLeftPane {
                width: parent.width
                controller: ctl
                active: !page.wide
                onBackRequested: page.closeRequested()
            }
            PlaylistTrackSection {
                width: parent.width
                controller: ctl
                shrinkWrap: true
                active: !page.wide
            }
        }
    }

    LibraryConfirmDialog {
        id: deleteDialog
        objectName: "playlistDeleteDialog"
        confirmText: page.english ? "Delete" : "Удалить"
        onConfirmed: ctl.confirmDelete()
    }

    PlaylistSnackBar { id: snack }
    // The rows' own actions (queue, downloads) answer here too.
    Connections {
        target: TrackViews
        function onSnackBar(text, durationMs, replace) { snack.show(text, durationMs); }
    }
}

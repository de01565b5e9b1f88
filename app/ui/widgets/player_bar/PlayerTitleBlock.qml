import QtQuick
import Sorvane

// Title and artists of the playing track; on a track change the new block rises in from 15 % of its
// height below while the old one leaves the same way.
Item {
    id: root

    property var track
    readonly property string trackId: track ? track.id : ""

    readonly property url sharedArtists: ShellMetrics.viewUrl("ClickableArtistsText")

    implicitHeight: 34
    clip: false

    property string _oldTitle: ""
    property string _oldArtist: ""
    property string _shownId: ""

    onTrackIdChanged: {
        if (_shownId !== "" && trackId !== _shownId) {
            leaving.title = _oldTitle;
            leaving.artist = _oldArtist;
            swap.restart();
        }
        _shownId = trackId;
        _oldTitle = track ? track.title : "";
        _oldArtist = track ? track.artist : "";
    }
    Component.onCompleted: {
        _shownId = trackId;
        _oldTitle = track ? track.title : "";
        _oldArtist = track ? track.artist : "";
    }

    component Block: Column {
        property string title
        property string artist
        property var artistTrack: null
        width: root.width
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        spacing: 2
        Text {
            width: parent.width
            text: parent.title
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            font.weight: Font.Bold
            font.letterSpacing: -0.2
        }
        // The names as links to their artist pages where the build has the shared artist line.
        Loader {
            id: links
            width: parent.width
            active: parent.artistTrack !== null && root.sharedArtists.toString() !== ""
            source: root.sharedArtists
            onLoaded: {
                if ("pixelSize" in item) item.pixelSize = 11;
                if ("color" in item) item.color = Qt.rgba(1, 1, 1, 0.65);
                item.width = Qt.binding(function () { return links.width; });
                item.clip = true;
            }
            Binding {
                target: links.item
                property: "track"
                value: links.parent ? links.parent.artistTrack : null
                when: links.item !== null
            }
        }
        Text {
            width: parent.width
            visible: links.status !== Loader.Ready
            text: parent.artist
            color: Qt.rgba(1, 1, 1, 0.65)
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
    }

    Block {
        id: current
        objectName: "titleBlock"
        title: root.track ? root.track.title : ""
        artist: root.track ? root.track.artist : ""
        artistTrack: root.track
        transform: Translate { id: currentShift; y: 0 }
    }
    Block {
        id: leaving
        opacity: 0
        transform: Translate { id: leavingShift; y: 0 }
    }

    ParallelAnimation {
        id: swap
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 220 }
        NumberAnimation { target: currentShift; property: "y"; from: current.height * 0.15; to: 0; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: 220 }
        NumberAnimation { target: leavingShift; property: "y"; from: 0; to: leaving.height * 0.15; duration: 220; easing.type: Easing.InCubic }
    }
}

import QtQuick
import Sorvane

// A track's artist text on one line, every name a link to its artist page, the separators dimmed.
Item {
    id: line

    property var track
    property real pixelSize: 11
    property int weight: Font.Normal
    property color color: Qt.rgba(1, 1, 1, 0.54)
    property string fontFamily: ShellAppearance.fontFamily

    // Whether the line reports the width of its whole text; a caller that gives it a width of its
    // own may turn this off, sparing a second shaping of every piece.
    property bool measured: true
    readonly property var pieces: track ? TrackViews.artistPieces(track) : []
    property string hoveredLink: ""
    // The piece under the pointer: one pointer area serves the whole line.
    property Item hoveredPiece: null

    implicitWidth: {
        if (!measured) return 0;
        let w = 0;
        for (let i = 0; i < pieces.length; ++i) w += metrics.advanceWidth(pieces[i].text);
        return Math.ceil(w);
    }
    implicitHeight: pieces.length > 0 ? metrics.height : 0

    FontMetrics {
        id: metrics
        font.pixelSize: line.pixelSize
        font.weight: line.weight
        font.family: line.fontFamily
    }
    visible: pieces.length > 0

    // One text per piece, so that only the hovered name is underlined (a styled-text link always is);
    // the piece that reaches the edge is cut with an ellipsis. The first five pieces (three names)
    // are written out: a repeater's made-to-order pieces cost several times as much to build, and a
    // reused card only rebinds them.
    Row {
        id: label
        objectName: "artistLine"
        width: line.width
        // Not clipped: every piece ends inside the line (an elided text draws at most its width, and
        // nothing when not even the ellipsis fits), while a clip is a batch root of the scene graph:
        // a row of cards that each had one was drawn in several times as many draw calls.
        ArtistPiece { id: p0; pieceIndex: 0 }
        ArtistPiece { id: p1; pieceIndex: 1; start: p0.start + p0.implicitWidth }
        ArtistPiece { id: p2; pieceIndex: 2; start: p1.start + p1.implicitWidth }
        ArtistPiece { id: p3; pieceIndex: 3; start: p2.start + p2.implicitWidth }
        ArtistPiece { id: p4; pieceIndex: 4; start: p3.start + p3.implicitWidth }
        Repeater {
            model: Math.max(0, line.pieces.length - 5)
            delegate: ArtistPiece {
                required property int index
                pieceIndex: index + 5
                // Rare: these follow the row's own positions.
                start: x
            }
        }
    }

    component ArtistPiece: Text {
        id: piece
        property int pieceIndex
        // Where the piece starts on the line: the widths before it, known before the row is laid
        // out, so that a card is laid out once.
        property real start: 0
        readonly property var modelData: pieceIndex < line.pieces.length ? line.pieces[pieceIndex] : null
        readonly property bool link: modelData !== null && !modelData.separator
        readonly property bool hovered: link && line.hoveredPiece === piece
        text: modelData ? modelData.text : ""
        width: modelData ? Math.max(0, Math.min(implicitWidth, line.width - start)) : 0
        visible: width > 0
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        font.pixelSize: line.pixelSize
        font.weight: line.weight
        font.family: line.fontFamily
        font.underline: hovered
        color: !link ? Qt.rgba(line.color.r, line.color.g, line.color.b, line.color.a * 0.45)
                     : hovered ? "#ffffff" : line.color
    }

    MouseArea {
        anchors.fill: label
        visible: line.pieces.length > 0
        hoverEnabled: true
        // Over a separator the pointer and a press belong to what lies below (a card plays on a click).
        cursorShape: line.hoveredPiece && line.hoveredPiece.link ? Qt.PointingHandCursor : undefined
        function linkAt(x, y) {
            const p = label.childAt(x, y);
            return p && p.visible && p.link ? p : null;
        }
        onPositionChanged: (mouse) => line.hoveredPiece = label.childAt(mouse.x, mouse.y)
        onExited: line.hoveredPiece = null
        onPressed: (mouse) => mouse.accepted = linkAt(mouse.x, mouse.y) !== null
        onClicked: (mouse) => {
            const p = linkAt(mouse.x, mouse.y);
            if (p) TrackViews.openArtistAt(line.track, p.modelData.text, p.modelData.position);
        }
    }
    onHoveredPieceChanged: hoveredLink = hoveredPiece && hoveredPiece.link ? hoveredPiece.modelData.text : ""
}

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

    readonly property var pieces: track ? TrackViews.artistPieces(track) : []
    property string hoveredLink: ""

    implicitWidth: {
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
    // the piece that reaches the edge is cut with an ellipsis.
    Row {
        id: label
        objectName: "artistLine"
        width: line.width
        clip: true
        Repeater {
            model: line.pieces
            delegate: Text {
                id: piece
                required property var modelData
                readonly property bool link: !modelData.separator
                readonly property bool hovered: link && area.containsMouse
                text: modelData.text
                width: Math.max(0, Math.min(implicitWidth, line.width - x))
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
                MouseArea {
                    id: area
                    anchors.fill: parent
                    enabled: piece.link
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onContainsMouseChanged: line.hoveredLink = containsMouse ? piece.modelData.text : (line.hoveredLink === piece.modelData.text ? "" : line.hoveredLink)
                    onClicked: TrackViews.openArtistAt(line.track, piece.modelData.text, piece.modelData.position)
                }
            }
        }
    }
}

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

    implicitWidth: label.implicitWidth
    implicitHeight: pieces.length > 0 ? label.implicitHeight : 0
    visible: pieces.length > 0

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }
    function css(c, alpha) {
        return "rgba(" + Math.round(c.r * 255) + "," + Math.round(c.g * 255) + "," + Math.round(c.b * 255) + ","
                + (c.a * alpha).toFixed(3) + ")";
    }
    readonly property string styled: {
        let out = "";
        for (let i = 0; i < pieces.length; ++i) {
            const p = pieces[i];
            if (p.separator) {
                out += "<span style=\"color:" + css(color, 0.45) + "\">" + escaped(p.text).replace(/ /g, "&nbsp;") + "</span>";
                continue;
            }
            const href = p.position + ":" + encodeURIComponent(p.text);
            const hovered = href === hoveredLink;
            out += "<a href=\"" + href + "\" style=\"text-decoration:" + (hovered ? "underline" : "none")
                    + ";color:" + (hovered ? "#ffffff" : css(color, 1)) + "\">" + escaped(p.text) + "</a>";
        }
        return out;
    }

    Text {
        id: label
        objectName: "artistLine"
        width: line.width
        text: line.styled
        textFormat: Text.StyledText
        linkColor: line.color
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        font.pixelSize: line.pixelSize
        font.weight: line.weight
        font.family: line.fontFamily
        color: line.color
        onLinkHovered: (link) => line.hoveredLink = link
        onLinkActivated: (link) => {
            const at = link.indexOf(":");
            TrackViews.openArtistAt(line.track, decodeURIComponent(link.substring(at + 1)), parseInt(link.substring(0, at)));
        }
        HoverHandler {
            cursorShape: line.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}

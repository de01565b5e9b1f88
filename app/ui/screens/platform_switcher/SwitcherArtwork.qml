import QtQuick
import QtQuick.Layouts
import Sorvane

// A result's artwork, a note glyph when it has none or it fails.
Item {
    id: art
    property real size: 40
    property string url: ""
    width: size
    height: size
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    Rectangle { anchors.fill: parent; radius: 8; color: "#24242a" }
    SvgIcon {
        anchors.centerIn: parent
        width: art.size * 0.45
        height: width
        visible: image.status !== NetworkImageLoader.Ready
        source: "qrc:/sorvane/icons/browse/music_note.svg"
        color: Qt.rgba(1, 1, 1, 0.4)
    }
    NetworkImageView {
        id: image
        anchors.fill: parent
        radius: 8
        visible: art.url.length > 0
        source: art.url.length > 0 ? ShellServices.resolveMediaUrl(art.url) : ""
    }
}

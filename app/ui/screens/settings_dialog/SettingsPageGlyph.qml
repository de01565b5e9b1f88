import QtQuick
import Sorvane

// A page's mark: its service badge for the service pages (in the rail), else its own glyph.
Item {
    id: mark
    property string glyph
    property string badge
    property bool useBadge: true
    property bool active: false
    property real size: 13
    property color tint: active ? "white" : Qt.rgba(1, 1, 1, 0.6)
    width: size
    height: size

    readonly property var _sources: ({ sorvane: 7, youtube: 6, soundCloud: 0, spotify: 2, yandex: 1, local: 5 })

    SourceServiceIcon {
        visible: mark.useBadge && mark.badge !== ""
        anchors.centerIn: parent
        source: mark.badge !== "" ? mark._sources[mark.badge] : 0
        size: mark.size + 1
    }
    SettingsIcon {
        visible: !(mark.useBadge && mark.badge !== "")
        anchors.centerIn: parent
        name: mark.glyph
        size: mark.size
        color: mark.tint
    }
}

import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// A profile's banner: the picture scaled to cover, else the dark teal-to-violet gradient.
Item {
    id: banner
    property string source: ""
    property real radius: 18
    height: 220

    Rectangle {
        id: fallback
        anchors.fill: parent
        radius: banner.radius
        visible: picture.status !== NetworkImageLoader.Ready
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#0b3b3a" }
            GradientStop { position: 0.55; color: "#2a1746" }
            GradientStop { position: 1.0; color: "#07080b" }
        }
    }
    NetworkImageView {
        id: picture
        anchors.fill: parent
        radius: banner.radius
        source: banner.source
        visible: banner.source.length > 0 && status === NetworkImageLoader.Ready
    }
}

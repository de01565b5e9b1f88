import QtQuick
import QtQuick.Shapes as S
import Qt5Compat.GraphicalEffects as GE
import Sorvane

// One download flight of the DownloadFlightLayer (its delegate): the take-off burst, the trail and the
// artwork bubble on its curved path.
Item {
    id: flight
    objectName: "downloadFlight"
    required property int serial
    required property real sx
    required property real sy
    required property real ex
    required property real ey
    required property string artwork
    anchors.fill: parent
    property real raw: 0
    readonly property real t: DownloadFlight.eased(raw)
    readonly property point startPoint: Qt.point(sx, sy)
    readonly property point endPoint: Qt.point(ex, ey)
    readonly property point at: DownloadFlight.point(startPoint, endPoint, t)
    readonly property real o: DownloadFlight.bubbleOpacity(t)
    readonly property var burst: DownloadFlight.burst(t)
    readonly property bool trail: DownloadFlight.trailVisible(t)

    NumberAnimation on raw {
        from: 0
        to: 1
        duration: 1300
        running: true
        onFinished: {
            DownloadFlight.landed();
            if (flight.parent) flight.parent.finishFlight(flight.serial);
        }
    }

    // take-off burst
    Rectangle {
        visible: flight.burst.visible
        x: flight.sx - width / 2
        y: flight.sy - height / 2
        width: flight.burst.outerRadius * 2
        height: width
        radius: width / 2
        opacity: flight.burst.outerOpacity
        border.width: flight.burst.outerBorderWidth
        border.color: Qt.rgba(0x2e / 255, 0xd9 / 255, 0x70 / 255, 0.7 * flight.burst.q)
        color: "transparent"
        readonly property color inner: Qt.rgba(0x2e / 255, 0xd9 / 255, 0x70 / 255, 0.25 * flight.burst.q)
        readonly property color ring: Qt.rgba(0, 0xe6 / 255, 1, 0.15 * flight.burst.q)
        Loader {
            id: burstFill
            anchors.fill: parent
            sourceComponent: SceneEffects.software ? flatBurst : shadedBurst
        }
        Component {
            id: shadedBurst
            GE.RadialGradient {
                gradient: Gradient {
                    GradientStop { position: 0.0; color: burstFill.parent.inner }
                    GradientStop { position: 0.25; color: burstFill.parent.ring }
                    GradientStop { position: 0.5; color: "transparent" }
                }
            }
        }
        // The software scene graph draws no shader effect: a shape's gradient there.
        Component {
            id: flatBurst
            S.Shape {
                id: shape
                S.ShapePath {
                    strokeWidth: -1
                    strokeColor: "transparent"
                    fillGradient: S.RadialGradient {
                        centerX: shape.width / 2
                        centerY: shape.height / 2
                        centerRadius: shape.width
                        focalX: centerX
                        focalY: centerY
                        GradientStop { position: 0.0; color: burstFill.parent.inner }
                        GradientStop { position: 0.25; color: burstFill.parent.ring }
                        GradientStop { position: 0.5; color: "transparent" }
                    }
                    startX: 0; startY: 0
                    PathLine { x: shape.width; y: 0 }
                    PathLine { x: shape.width; y: shape.height }
                    PathLine { x: 0; y: shape.height }
                    PathLine { x: 0; y: 0 }
                }
            }
        }
    }
    Rectangle {
        visible: flight.burst.visible
        x: flight.sx - width / 2
        y: flight.sy - height / 2
        width: flight.burst.innerRadius * 2
        height: width
        radius: width / 2
        color: "transparent"
        opacity: flight.burst.innerOpacity
        border.width: 1.5
        border.color: Qt.rgba(0, 0xe6 / 255, 1, 0.8 * flight.burst.q)
    }

    // trail
    Repeater {
        model: flight.trail ? [{ lag: 0.04, size: 32, c: "#00E6FF", a: 0.4, o: 0.35, blur: 16 },
                               { lag: 0.02, size: 40, c: "#2ED970", a: 0.45, o: 0.55, blur: 20 }] : []
        delegate: Item {
            required property var modelData
            readonly property point p: DownloadFlight.point(flight.startPoint, flight.endPoint, flight.t - modelData.lag)
            x: p.x - modelData.size / 2
            y: p.y - modelData.size / 2
            width: modelData.size
            height: modelData.size
            opacity: Math.max(0, Math.min(1, modelData.o * flight.o))
            LazyGlow {
                anchors.fill: dot
                glowRadius: parent.modelData.blur / 2
                cornerRadius: width / 2 + glowRadius
                color: parent.modelData.c
                opacity: 0.55
            }
            Rectangle {
                id: dot
                anchors.fill: parent
                radius: width / 2
                color: parent.modelData.c
                opacity: parent.modelData.a
            }
        }
    }

    // the bubble
    Item {
        objectName: "flightBubble"
        x: flight.at.x - 24
        y: flight.at.y - 24
        width: 48
        height: 48
        scale: DownloadFlight.bubbleScale(flight.t)
        opacity: flight.o
        LazyGlow {
            anchors.fill: parent
            glowRadius: 14
            spread: 0.15
            cornerRadius: width / 2 + glowRadius
            color: Qt.rgba(0x2e / 255, 0xd9 / 255, 0x70 / 255, 0.6)
        }
        Rectangle {
            anchors.fill: parent
            radius: 24
            color: Qt.rgba(0x0f / 255, 0x12 / 255, 0x1c / 255, 0.94)
            border.width: 2
            border.color: Qt.rgba(1, 1, 1, 0.95)
        }
        NetworkImageView {
            id: cover
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            visible: flight.artwork !== "" && status !== NetworkImageLoader.Error
            source: flight.artwork
        }
        SvgIcon {
            anchors.centerIn: parent
            visible: !cover.visible
            width: flight.artwork === "" ? 24 : 22
            height: width
            source: "qrc:/sorvane/icons/sheets/arrow_down_line.svg"
            color: flight.artwork === "" ? "#2ED970" : "white"
        }
    }
}

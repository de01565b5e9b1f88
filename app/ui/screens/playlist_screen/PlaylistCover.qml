import QtQuick
import QtQuick.Shapes as S
import Qt5Compat.GraphicalEffects as GE
import Sorvane

// The 260 px cover of a playlist page. On a service page it also changes the cover: the overlay
// shows on hover and a tap opens the image picker.
Item {
    id: cover

    property PlaylistPageController controller
    property string namePrefix: ""

    readonly property bool editable: controller !== null && controller.isService
    readonly property string address: controller ? controller.coverAddress : ""
    readonly property bool localFile: controller !== null && controller.coverIsLocalFile
    readonly property bool web: address.startsWith("http://") || address.startsWith("https://")
    readonly property bool english: ShellLanguage.isEn

    width: 260
    height: 260

    Rectangle {
        id: shadowSource
        anchors.fill: frame
        radius: 16
        color: "black"
        visible: false
    }
    ShellShadow {
        anchors.fill: shadowSource
        shadowSource: shadowSource
        cornerRadius: shadowSource.radius
        verticalOffset: 10
        radius: 24
        samples: 33
        color: Qt.rgba(0, 0, 0, 0.55)
    }

    Rectangle {
        id: frame
        objectName: cover.namePrefix + "playlistCover"
        anchors.fill: parent
        radius: 16
        color: "#0d0d10"
        clip: true
        // The software scene graph draws no mask: there the picture and the fills round themselves.
        layer.enabled: !SceneEffects.software
        layer.effect: GE.OpacityMask {
            maskSource: Rectangle { width: frame.width; height: frame.height; radius: 16 }
        }

        Component {
            id: placeholder
            Rectangle {
                objectName: "playlistCoverPlaceholder"
                color: "#0d0d10"
                radius: frame.radius
                SvgIcon {
                    anchors.centerIn: parent
                    width: 64; height: 64
                    source: "qrc:/sorvane/icons/playlist/album.svg"
                    color: Qt.rgba(1, 1, 1, 0.22)
                }
            }
        }
        // A picked file that does not decode.
        Component {
            id: gradientHeader
            Item {
                id: gradientFill
                objectName: "playlistCoverGradient"
                readonly property color accent: ShellAppearance.accent
                readonly property color first: Qt.rgba(accent.r, accent.g, accent.b, 0.7)
                readonly property color middle: Qt.rgba(Qt.darker(accent, 1.9).r, Qt.darker(accent, 1.9).g, Qt.darker(accent, 1.9).b, 0.5)
                GE.LinearGradient {
                    anchors.fill: parent
                    visible: !SceneEffects.software
                    start: Qt.point(0, 0)
                    end: Qt.point(width, height)
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: gradientFill.first }
                        GradientStop { position: 0.5; color: gradientFill.middle }
                        GradientStop { position: 1.0; color: "#0A0A0E" }
                    }
                }
                // The software scene graph draws no shader effect: a rounded shape's gradient there.
                S.Shape {
                    id: flatFill
                    anchors.fill: parent
                    visible: SceneEffects.software
                    S.ShapePath {
                        strokeWidth: -1
                        strokeColor: "transparent"
                        fillGradient: S.LinearGradient {
                            x1: 0; y1: 0; x2: flatFill.width; y2: flatFill.height
                            GradientStop { position: 0.0; color: gradientFill.first }
                            GradientStop { position: 0.5; color: gradientFill.middle }
                            GradientStop { position: 1.0; color: "#0A0A0E" }
                        }
                        startX: frame.radius; startY: 0
                        PathLine { x: flatFill.width - frame.radius; y: 0 }
                        PathArc { x: flatFill.width; y: frame.radius; radiusX: frame.radius; radiusY: frame.radius }
                        PathLine { x: flatFill.width; y: flatFill.height - frame.radius }
                        PathArc { x: flatFill.width - frame.radius; y: flatFill.height; radiusX: frame.radius; radiusY: frame.radius }
                        PathLine { x: frame.radius; y: flatFill.height }
                        PathArc { x: 0; y: flatFill.height - frame.radius; radiusX: frame.radius; radiusY: frame.radius }
                        PathLine { x: 0; y: frame.radius }
                        PathArc { x: frame.radius; y: 0; radiusX: frame.radius; radiusY: frame.radius }
                    }
                }
            }
        }

        Loader {
            anchors.fill: parent
            active: !cover.web && !cover.localFile
            sourceComponent: placeholder
        }
        NetworkImageView {
            id: image
            objectName: cover.namePrefix + "playlistCoverImage"
            anchors.fill: parent
            visible: cover.web || cover.localFile
            source: visible ? cover.address : ""
            radius: SceneEffects.software ? frame.radius : 0
            placeholder: placeholder
            errorFallback: cover.localFile ? gradientHeader : placeholder
        }

        // The change-cover overlay (service pages).
        Rectangle {
            anchors.fill: parent
            visible: cover.editable
            radius: frame.radius
            color: Qt.rgba(0, 0, 0, 0.65)
            opacity: coverArea.containsMouse ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
            Column {
                anchors.centerIn: parent
                spacing: 8
                SvgIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 30; height: 30
                    source: "qrc:/sorvane/icons/playlist/camera.svg"
                    color: "white"
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: cover.english ? "Change Cover" : "Сменить обложку"
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }

    MouseArea {
        id: coverArea
        objectName: cover.namePrefix + "playlistCoverArea"
        anchors.fill: parent
        enabled: cover.editable
        hoverEnabled: true
        cursorShape: cover.editable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: cover.controller.changeCover()
    }
    ShellToolTip {
        visible: cover.editable && coverArea.containsMouse
        delay: 300
        text: cover.english ? "Change playlist cover" : "Сменить обложку плейлиста"
    }
}

import QtQuick
import Qt5Compat.GraphicalEffects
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
    DropShadow {
        anchors.fill: shadowSource
        source: shadowSource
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
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: frame.width; height: frame.height; radius: 16 }
        }

        Component {
            id: placeholder
            Rectangle {
                objectName: "playlistCoverPlaceholder"
                color: "#0d0d10"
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
            LinearGradient {
                objectName: "playlistCoverGradient"
                readonly property color accent: ShellAppearance.accent
                start: Qt.point(0, 0)
                end: Qt.point(width, height)
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(accent.r, accent.g, accent.b, 0.7) }
                    GradientStop { position: 0.5; color: Qt.rgba(Qt.darker(accent, 1.9).r, Qt.darker(accent, 1.9).g, Qt.darker(accent, 1.9).b, 0.5) }
                    GradientStop { position: 1.0; color: "#0A0A0E" }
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
            placeholder: placeholder
            errorFallback: cover.localFile ? gradientHeader : placeholder
        }

        // The change-cover overlay (service pages).
        Rectangle {
            anchors.fill: parent
            visible: cover.editable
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

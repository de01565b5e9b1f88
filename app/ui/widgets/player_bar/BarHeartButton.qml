import QtQuick
import Sorvane

// The bar's like button: a heart, filled green when liked, that bounces when it turns liked and grows a
// little under the pointer.
ShellButtonBase {
    id: root

    property bool isLiked: false
    property real size: 32
    property real iconSize: 18
    signal tapped()

    implicitWidth: size
    implicitHeight: size
    tooltipDelay: 350
    focusRingTarget: splash
    focusRingRadius: splash.radius
    onClicked: root.tapped()

    onIsLikedChanged: if (isLiked) bounce.restart()

    Rectangle {
        id: splash
        anchors.centerIn: parent
        width: 36
        height: 36
        radius: 18
        color: "white"
        opacity: root.hovered ? 0.08 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    // The hover growth, around the bounce.
    Item {
        id: grower
        anchors.fill: parent
        scale: root.hovered ? 1.08 : 1.0
        Behavior on scale {
            enabled: !BackgroundService.animationsFrozen
            NumberAnimation { duration: 140; easing.type: Easing.OutCubic }
        }
        SvgIcon {
            id: heart
            anchors.centerIn: parent
            width: root.iconSize
            height: root.iconSize
            source: root.isLiked ? "qrc:/sorvane/icons/player/heart_fill.svg" : "qrc:/sorvane/icons/player/heart.svg"
            color: root.isLiked ? "#2ED970" : Qt.rgba(1, 1, 1, 0.55)
            SequentialAnimation {
                id: bounce
                NumberAnimation { target: heart; property: "scale"; to: 1.3; duration: 130; easing.type: Easing.OutCubic }
                NumberAnimation { target: heart; property: "scale"; to: 1.0; duration: 190; easing.type: Easing.OutBack }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Sorvane

// Frames a new avatar: drag to pan, pinch, wheel or slide to zoom; "Done" writes the square as a PNG.
// A tap outside does not close it. Follows the app language except its export error.
Popup {
    id: dialog
    objectName: "sorvaneAvatarCropperDialog"

    // Emitted once when the dialog closes: the framed file's path, or "" when cancelled.
    signal finished(string path)
    property string result: ""
    readonly property alias controller: controller
    readonly property bool en: ShellLanguage.isEn
    readonly property color frameColor: ShellAppearance.theme.effectiveButtonColor
    readonly property real side: controller.frameSide
    property string exportError: ""

    function show(path) {
        result = "";
        exportError = "";
        open();
        controller.load(path);
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    padding: 0
    modal: true
    closePolicy: Popup.NoAutoClose
    onClosed: dialog.finished(dialog.result)
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.75) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 200; easing.type: Easing.OutCubic }
        }
    }

    SorvaneAvatarCropperController {
        id: controller
        onExported: (path) => { dialog.result = path; dialog.close(); }
        onExportFailed: (message) => dialog.exportError = message
    }

    background: Rectangle {
        radius: 24
        color: Qt.rgba(0.07, 0.07, 0.09, 0.98)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.09)
    }

    contentItem: Column {
        id: body
        padding: 22
        spacing: 14
        readonly property real innerWidth: dialog.width - 2 * padding

        Item {
            width: body.innerWidth
            height: titles.implicitHeight
            Column {
                id: titles
                anchors.left: parent.left
                anchors.right: resetButton.left
                spacing: 3
                Text {
                    text: dialog.en ? "Adjust Framing" : "Выбор ракурса"
                    color: "#f2f2f5"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                Text {
                    text: dialog.en ? "Drag to pan, pinch or slide to zoom" : "Перетаскивайте и масштабируйте фото"
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                }
            }
            ShellIconButton {
                id: resetButton
                objectName: "cropReset"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 34
                iconSize: 16
                icon: "account/reset"
                iconColor: Qt.rgba(1, 1, 1, 0.8)
                fillColor: Qt.rgba(1, 1, 1, 0.05)
                hoverFill: Qt.rgba(1, 1, 1, 0.12)
                pressedFill: Qt.rgba(1, 1, 1, 0.18)
                tooltip: dialog.en ? "Reset framing" : "Сбросить по центру"
                tooltipDelay: 400
                onClicked: controller.reset()
            }
        }

        // The frame: the picture under its pan and zoom, cut to the rounded square, with the border around.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: dialog.side + 4
            height: dialog.side + 4

            AccountSpinner {
                anchors.centerIn: parent
                visible: controller.loading
                size: 30
                color: dialog.frameColor
            }
            Item {
                id: content
                objectName: "cropFrame"
                x: 2
                y: 2
                width: dialog.side
                height: dialog.side
                visible: !controller.loading
                clip: SceneEffects.software
                layer.enabled: !SceneEffects.software
                layer.effect: OpacityMask {
                    maskSource: Rectangle { width: content.width; height: content.height; radius: 18 }
                }
                Rectangle { anchors.fill: parent; color: "#0d0d10" }
                Image {
                    id: picture
                    source: controller.hasImage ? controller.imageUrl : ""
                    x: controller.dx
                    y: controller.dy
                    width: controller.drawnWidth
                    height: controller.drawnHeight
                    transformOrigin: Item.TopLeft
                    scale: controller.scale
                    smooth: true
                    mipmap: true
                    fillMode: Image.Stretch
                    asynchronous: false
                }
                MouseArea {
                    property point last
                    anchors.fill: parent
                    cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                    onPressed: (mouse) => last = Qt.point(mouse.x, mouse.y)
                    onPositionChanged: (mouse) => {
                        controller.panBy(mouse.x - last.x, mouse.y - last.y);
                        last = Qt.point(mouse.x, mouse.y);
                    }
                    onWheel: (wheel) => controller.pinchBy(wheel.angleDelta.y > 0 ? 1.08 : 1 / 1.08, wheel.x, wheel.y)
                }
                PinchHandler {
                    target: null
                    property real lastScale: 1
                    onActiveChanged: lastScale = 1
                    onActiveScaleChanged: {
                        controller.pinchBy(activeScale / lastScale, centroid.position.x, centroid.position.y);
                        lastScale = activeScale;
                    }
                }
            }
            // The software scene graph draws no mask: there the picture's square corners are covered
            // by a band of the dialog's colour whose inner edge is the frame's rounding.
            Rectangle {
                visible: SceneEffects.software
                x: content.x - 8
                y: content.y - 8
                width: content.width + 16
                height: content.height + 16
                radius: 18 + 8
                color: "transparent"
                border.width: 8
                border.color: Qt.rgba(0.07, 0.07, 0.09, 1)
            }
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: "transparent"
                border.width: 2
                border.color: dialog.frameColor
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: "qrc:/sorvane/icons/account/minus.svg"
                color: Qt.rgba(1, 1, 1, 0.6)
            }
            Slider {
                id: zoomSlider
                objectName: "cropZoom"
                width: 250
                height: 28
                padding: 6
                from: 1
                to: 4
                value: controller.zoom
                onMoved: controller.setSliderZoom(value)
                background: Rectangle {
                    implicitWidth: 250
                    implicitHeight: 4
                    x: zoomSlider.leftPadding
                    y: zoomSlider.topPadding + zoomSlider.availableHeight / 2 - height / 2
                    width: zoomSlider.availableWidth
                    height: 4
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.14)
                    Rectangle {
                        width: zoomSlider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: dialog.frameColor
                    }
                }
                handle: Rectangle {
                    implicitWidth: 16
                    implicitHeight: 16
                    x: zoomSlider.leftPadding + zoomSlider.visualPosition * (zoomSlider.availableWidth - width)
                    y: zoomSlider.topPadding + zoomSlider.availableHeight / 2 - height / 2
                    width: 16
                    height: 16
                    radius: 8
                    color: "#ffffff"
                    border.width: 2
                    border.color: dialog.frameColor
                }
            }
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: "qrc:/sorvane/icons/account/plus.svg"
                color: Qt.rgba(1, 1, 1, 0.6)
            }
        }

        AccountErrorBox {
            width: body.innerWidth
            text: dialog.exportError
        }

        Row {
            width: body.innerWidth
            spacing: 12
            AccountButton {
                width: (parent.width - parent.spacing) / 2
                filled: false
                text: dialog.en ? "Cancel" : "Отмена"
                enabled: !controller.exporting
                onClicked: { dialog.result = ""; dialog.close(); }
            }
            AccountButton {
                objectName: "cropDone"
                width: (parent.width - parent.spacing) / 2
                accent: dialog.frameColor
                text: dialog.en ? "Done" : "Готово"
                busy: controller.exporting
                enabled: !controller.loading && !controller.exporting
                onClicked: controller.exportFrame()
            }
        }
    }
}

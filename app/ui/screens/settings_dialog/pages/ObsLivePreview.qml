import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// The overlay card drawn inside the window, from the overlay settings and the player, so each
// setting shows at once; the look's rules live in the page controller.
Rectangle {
    id: frame
    objectName: "obsLivePreview"
    property var controller
    property var service
    readonly property var look: controller.look
    readonly property color primary: controller.primary
    readonly property string style: service.style

    height: holder.height * look.scale + 40
    radius: 14
    color: Qt.rgba(0, 0, 0, 0.35)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)
    clip: true

    Item {
        id: holder
        x: 16
        y: 20
        width: Math.min(frame.width - 32, frame.look.maxWidth)
        height: cardRow.implicitHeight + 2 * frame.look.padY
        transform: Scale { origin.x: 0; origin.y: holder.height / 2; xScale: frame.look.scale; yScale: frame.look.scale }
        anchors.verticalCenter: parent.verticalCenter

        // The shadow or the neon glow.
        LazyGlow {
            anchors.fill: card
            glowRadius: frame.look.neon ? 9 : 10
            spread: frame.look.neon ? 0.05 : 0
            cornerRadius: card.radius + glowRadius
            color: frame.look.neon ? Qt.rgba(frame.primary.r, frame.primary.g, frame.primary.b, 0.35) : Qt.rgba(0, 0, 0, 0.5)
            anchors.topMargin: frame.look.neon ? 0 : 8
            anchors.bottomMargin: frame.look.neon ? 0 : -8
            opacity: card.opacity
        }
        // What lies behind the card, blurred and clipped to the card's corners.
        Item {
            id: blurred
            anchors.fill: card
            visible: false
            ShaderEffectSource {
                id: behind
                anchors.fill: parent
                visible: false
                // The software scene graph draws no blur or mask: the card shows its own fill there.
                sourceItem: SceneEffects.software ? null : frame
                sourceRect: Qt.rect(holder.x, holder.y, holder.width, holder.height)
                live: false
            }
            FastBlur { anchors.fill: parent; source: behind; radius: frame.look.blur }
        }
        Rectangle { id: blurMask; anchors.fill: card; radius: card.radius; visible: false }
        OpacityMask { anchors.fill: card; visible: !SceneEffects.software; source: blurred; maskSource: blurMask; opacity: card.opacity }

        Rectangle {
            id: card
            objectName: "obsPreviewCard"
            anchors.fill: parent
            radius: frame.look.cornerRadius
            color: frame.look.background
            opacity: frame.look.cardOpacity
            Behavior on opacity { NumberAnimation { duration: 250 } }
            border.width: frame.look.neon ? 1.5 : 1
            border.color: frame.look.neon ? frame.primary : Qt.rgba(1, 1, 1, 0.12)
            clip: true

            Row {
                id: cardRow
                x: frame.look.padX
                y: frame.look.padY
                width: parent.width - 2 * frame.look.padX
                spacing: 12
                Rectangle {
                    id: cover
                    objectName: "obsPreviewCover"
                    anchors.verticalCenter: parent.verticalCenter
                    width: frame.look.coverSize
                    height: width
                    radius: frame.look.coverRound ? width / 2 : frame.look.coverRadius
                    color: "#1E1E24"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.24)
                    SettingsIcon {
                        anchors.centerIn: parent
                        name: frame.look.coverRound ? "qrc:/sorvane/icons/onboarding/circle.svg" : "note"
                        size: frame.style === "compact" ? 20 : 26
                        color: frame.primary
                    }
                }
                Column {
                    width: cardRow.width - cover.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0
                    Item {
                        objectName: "obsPreviewTopRow"
                        visible: frame.look.topRow
                        width: parent.width
                        height: visible ? 18 : 0
                        Rectangle {
                            objectName: "obsPreviewBadge"
                            visible: frame.service.showBadge
                            width: badgeText.implicitWidth + 10
                            height: 14
                            radius: 4
                            color: frame.primary
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: "SORVANE"
                                color: "white"
                                font.pixelSize: 9
                                font.weight: Font.Bold
                                font.letterSpacing: 0.5
                            }
                        }
                        Row {
                            objectName: "obsPreviewBars"
                            visible: frame.service.showEqualizer
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 4
                            spacing: 2
                            Repeater {
                                model: 4
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: 2.5
                                    height: 6 + 3 * (index % 3)
                                    radius: 2
                                    color: frame.primary
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "obsPreviewTitle"
                        width: parent.width
                        text: frame.controller.previewTitle
                        color: "white"
                        elide: Text.ElideRight
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: frame.look.titleSize
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "obsPreviewArtist"
                        width: parent.width
                        text: frame.controller.previewArtist
                        color: Qt.rgba(1, 1, 1, 0.6)
                        elide: Text.ElideRight
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: frame.look.artistSize
                    }
                    Item {
                        visible: frame.service.showProgress
                        width: parent.width
                        height: visible ? 18 : 0
                        Rectangle {
                            id: track
                            y: 10
                            anchors.left: parent.left
                            anchors.right: time.left
                            anchors.rightMargin: 6
                            height: 3
                            radius: 2
                            color: Qt.rgba(1, 1, 1, 0.12)
                            Rectangle { width: parent.width * 0.45; height: parent.height; radius: 2; color: frame.primary }
                        }
                        Text {
                            id: time
                            anchors.right: parent.right
                            anchors.verticalCenter: track.verticalCenter
                            text: "1:24"
                            color: Qt.rgba(1, 1, 1, 0.54)
                            font.pixelSize: 9
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The visualiser style sheet: one tile per style with a live preview; a tap stores the style and
// closes the sheet, and every strip of the view follows.
Popup {
    id: sheet
    objectName: "visualizerPicker"
    margins: 8  // stays inside the window, whatever the button's place

    parent: Overlay.overlay
    modal: true
    dim: true
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    x: ((parent ? parent.width : width) - width) / 2
    y: (parent ? parent.height : height) - height - 24
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic } }

    readonly property color green: "#2ED970"
    readonly property var styles: [
        { id: "bars", ru: "Спектральные полосы", en: "Spectral Bars",
          subRu: "Классический частотный эквалайзер", subEn: "Classic frequency visualizer" },
        { id: "wave", ru: "Плавная волна", en: "Smooth Wave",
          subRu: "Синусоидальный осциллограф", subEn: "Sine oscilloscope" },
        { id: "mirror", ru: "Зеркальный спектр", en: "Mirrored Spectrum",
          subRu: "Симметричный динамический эквалайзер", subEn: "Symmetric dynamic visualizer" },
        { id: "radial", ru: "Радиальная пульсация", en: "Radial Pulse",
          subRu: "Круговой ореол в ритм баса", subEn: "Circular bass aura" },
        { id: "none", ru: "Отключен", en: "Disabled",
          subRu: "Чистый минималистичный фон без визуализации", subEn: "Clean minimalist backdrop" }
    ]

    background: Rectangle {
        color: Qt.rgba(0x14 / 255, 0x17 / 255, 0x21 / 255, 1)  // opaque: the spectrum behind it must not show through
        radius: 24
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    contentItem: Column {
        padding: 0
        topPadding: 18
        bottomPadding: 18
        leftPadding: 20
        rightPadding: 20
        spacing: 12

        Item {
            width: sheet.width - 40
            height: 32
            Rectangle {
                id: badge
                width: 32
                height: 32
                radius: 16
                color: Qt.rgba(0.18, 0.85, 0.44, 0.15)
                SvgIcon {
                    anchors.centerIn: parent
                    width: 17
                    height: 17
                    source: "qrc:/sorvane/icons/now_playing/visualizer.svg"
                    color: sheet.green
                }
            }
            Text {
                anchors.left: badge.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: ShellLanguage.pick("Стиль визуализатора", "Visualizer Style")
                color: "white"
                font.family: ShellAppearance.fontFamily
                font.pointSize: 16.5 * 0.75
                font.weight: Font.Bold
                font.letterSpacing: -0.3
            }
            TransportIconButton {
                objectName: "pickerClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: "qrc:/sorvane/icons/now_playing/close.svg"
                size: 18
                color: Qt.rgba(1, 1, 1, 0.7)
                onClicked: sheet.close()
            }
        }

        Column {
            spacing: 8
            Repeater {
                model: sheet.styles
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    readonly property bool selected: VisualizerSettings.style === modelData.id
                    objectName: "visualizerTile_" + modelData.id
                    width: sheet.width - 40
                    height: 54
                    radius: 14
                    color: Qt.rgba(1, 1, 1, selected ? 0.10 : 0.03)

                    Rectangle {
                        id: preview
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 58
                        height: 34
                        radius: 8
                        color: Qt.rgba(0, 0, 0, 0.45)
                        border.width: 1
                        border.color: tile.selected ? Qt.rgba(0.18, 0.85, 0.44, 0.6) : Qt.rgba(1, 1, 1, 0.08)
                        clip: true
                        SvgIcon {
                            anchors.centerIn: parent
                            visible: tile.modelData.id === "none"
                            width: 16
                            height: 16
                            source: "qrc:/sorvane/icons/now_playing/visualizer.svg"
                            color: Qt.rgba(1, 1, 1, 0.38)
                        }
                        AudioVisualizer {
                            visible: tile.modelData.id !== "none"
                            anchors.centerIn: parent
                            width: parent.width - 8
                            height: 26
                            style: tile.modelData.id
                            barCount: 16
                            player: PlayerBarServices.player
                            primaryColor: tile.selected ? sheet.green : Qt.rgba(1, 1, 1, 0.8)
                            secondaryColor: tile.selected ? sheet.green : Qt.rgba(1, 1, 1, 0.8)
                        }
                    }
                    Column {
                        anchors.left: preview.right
                        anchors.leftMargin: 14
                        anchors.right: check.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: ShellLanguage.pick(tile.modelData.ru, tile.modelData.en)
                            color: tile.selected ? "white" : Qt.rgba(1, 1, 1, 0.88)
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 14
                            font.weight: tile.selected ? Font.Bold : Font.DemiBold
                        }
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: ShellLanguage.pick(tile.modelData.subRu, tile.modelData.subEn)
                            color: Qt.rgba(1, 1, 1, 0.46)
                            font.family: ShellAppearance.fontFamily
                            font.pointSize: 11.5 * 0.75
                        }
                    }
                    Rectangle {
                        id: check
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        radius: 11
                        visible: tile.selected
                        color: sheet.green
                        SvgIcon {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            source: "qrc:/sorvane/icons/now_playing/check.svg"
                            color: "black"
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            VisualizerSettings.setStyle(tile.modelData.id);
                            sheet.close();
                        }
                    }
                }
            }
        }
    }
}

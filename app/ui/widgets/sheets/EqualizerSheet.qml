import QtQuick
import QtQuick.Controls
import Sorvane

// The equalizer popover: on/off, eight presets, bass boost, reverb, ten bands and a reset. Every
// value lives in the equalizer service, which turns it into the player's audio filter.
Popup {
    id: sheet
    objectName: "equalizerSheet"

    readonly property alias controller: ctl
    readonly property string family: ShellAppearance.fontFamily
    readonly property color primary: ShellAppearance.accent
    readonly property var place: parent ? PlayerSheetLayout.equalizer(parent.width, parent.height)
                                        : ({ right: 84, bottom: 124, maxWidth: 520, maxHeight: 560 })

    function show() {
        presetStrip.contentX = 0;
        open();
    }

    parent: Overlay.overlay
    width: place.maxWidth
    height: Math.min(place.maxHeight, implicitHeight)
    x: parent ? Math.max(0, parent.width - place.right - width) : 0
    y: parent ? Math.max(0, parent.height - place.bottom - height) : 0
    modal: true
    focus: true
    dim: true
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.58)
        Accessible.name: "Закрыть эквалайзер"
    }
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    property real entry: 1
    readonly property real eased: 1 - Math.pow(1 - entry, 3)
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: sheet; property: "entry"; from: 0; to: 1; duration: 220 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160; easing.type: Easing.InCubic }
        NumberAnimation { target: sheet; property: "entry"; from: 1; to: 0; duration: 160 }
    }

    background: Rectangle {
        color: "#0E0E11"
        radius: 16
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.09)
        transform: Scale { origin.x: sheet.width; origin.y: sheet.height; xScale: 0.96 + 0.04 * sheet.eased; yScale: xScale }
    }

    EqualizerSheetController { id: ctl }

    component Heading: Text {
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: sheet.family
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    component EffectCard: Rectangle {
        id: card
        property string icon
        property string title
        property string value
        property real level
        property string sliderName
        signal moved(real value)
        width: parent ? parent.width : 0
        height: 74
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.06)
        SvgIcon {
            x: 12
            y: 12
            width: 16
            height: 16
            source: card.icon
            color: Qt.rgba(1, 1, 1, 0.8)
        }
        Text {
            x: 36
            y: 11
            text: card.title
            color: "white"
            font.family: sheet.family
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            objectName: card.sliderName + "Value"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 11
            text: card.value
            color: sheet.primary
            font.family: ShellAppearance.monoFontFamily
            font.pixelSize: 13
            font.weight: Font.Bold
        }
        SheetSlider {
            id: effectSlider
            objectName: card.sliderName
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6
            from: 0
            to: 1
            stepSize: 0.05
            snapMode: Slider.SnapAlways
            value: card.level
            onMoved: card.moved(value)
        }
    }

    contentItem: Item {
        implicitHeight: headerBox.height + 1 + body.contentHeight + 8
        clip: true

        Column {
            id: headerBox
            width: parent.width
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.2)
                y: 8
            }
            Item { width: 1; height: 14 }
            Item {
                width: parent.width
                height: 44
                Rectangle {
                    id: tile
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34
                    height: 34
                    radius: 10
                    color: Qt.rgba(sheet.primary.r, sheet.primary.g, sheet.primary.b, 0.16)
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 17
                        height: 17
                        source: "qrc:/sorvane/icons/player/equalizer.svg"
                        color: sheet.primary
                    }
                }
                Text {
                    objectName: "equalizerTitle"
                    anchors.left: tile.right
                    anchors.leftMargin: 12
                    anchors.right: closeButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: ShellLanguage.pick("Эквалайзер и эффекты", "Equalizer & Effects")
                    color: "white"
                    elide: Text.ElideRight
                    font.family: sheet.family
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                ShellIconButton {
                    id: closeButton
                    objectName: "equalizerClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "close"
                    size: 32
                    iconSize: 15
                    iconColor: Qt.rgba(1, 1, 1, 0.7)
                    onClicked: sheet.close()
                }
            }
            Item { width: 1; height: 8 }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.07) }
        }

        Flickable {
            id: body
            anchors.top: headerBox.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentHeight: bodyColumn.implicitHeight + 16
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: bodyColumn
                x: 16
                y: 12
                width: body.width - 32
                spacing: 12

                // the switch row stays usable while the equalizer is off
                Item {
                    width: parent.width
                    height: 44
                    Rectangle {
                        id: switchTile
                        anchors.verticalCenter: parent.verticalCenter
                        width: 34
                        height: 34
                        radius: 10
                        color: ctl.enabled ? Qt.rgba(sheet.primary.r, sheet.primary.g, sheet.primary.b, 0.16) : Qt.rgba(1, 1, 1, 0.06)
                        SvgIcon {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            source: "qrc:/sorvane/icons/sheets/waves.svg"
                            color: ctl.enabled ? sheet.primary : Qt.rgba(1, 1, 1, 0.45)
                        }
                    }
                    Column {
                        anchors.left: switchTile.right
                        anchors.leftMargin: 12
                        anchors.right: toggle.left
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            text: ShellLanguage.pick("10-полосный эквалайзер", "10-Band Equalizer")
                            color: "white"
                            elide: Text.ElideRight
                            font.family: sheet.family
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: parent.width
                            text: ShellLanguage.pick("Частоты, бас и реверберация", "Frequencies, Bass & Reverb")
                            color: Qt.rgba(1, 1, 1, 0.45)
                            elide: Text.ElideRight
                            font.family: sheet.family
                            font.pixelSize: 11
                        }
                    }
                    Switch {
                        id: toggle
                        objectName: "equalizerSwitch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: ctl.enabled
                        onToggled: ctl.setEnabled(checked)
                        indicator: Rectangle {
                            implicitWidth: 42
                            implicitHeight: 24
                            radius: 12
                            color: toggle.checked ? sheet.primary : Qt.rgba(1, 1, 1, 0.16)
                            Rectangle {
                                x: toggle.checked ? parent.width - width - 3 : 3
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18
                                height: 18
                                radius: 9
                                color: "white"
                                Behavior on x { NumberAnimation { duration: 120 } }
                            }
                        }
                    }
                }

                // everything else fades and ignores the pointer while the equalizer is off
                Column {
                    id: block
                    objectName: "equalizerBlock"
                    width: parent.width
                    spacing: 12
                    opacity: ctl.enabled ? 1 : 0.45
                    enabled: ctl.enabled

                    Heading { text: ShellLanguage.pick("Пресеты", "Presets") }
                    MouseWheelHorizontalScroll {
                    width: parent.width
                    height: 36
                    controller: presetStrip
                    ListView {
                        id: presetStrip
                        objectName: "presetStrip"
                        anchors.fill: parent
                        orientation: ListView.Horizontal
                        spacing: 8
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: ctl.presets
                        delegate: Rectangle {
                            id: chip
                            required property var modelData
                            required property int index
                            objectName: "presetChip" + index
                            readonly property bool lit: modelData.highlighted
                            height: 36
                            width: chipText.implicitWidth + 28
                            radius: 18
                            color: lit ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(1, 1, 1, 0.05)
                            border.width: 1
                            border.color: lit ? Qt.rgba(sheet.primary.r, sheet.primary.g, sheet.primary.b, 0.5) : Qt.rgba(1, 1, 1, 0.06)
                            Behavior on color { ColorAnimation { duration: 180 } }
                            Behavior on border.color { ColorAnimation { duration: 180 } }
                            Text {
                                id: chipText
                                anchors.centerIn: parent
                                text: chip.modelData.shownName
                                color: chip.lit ? sheet.primary : Qt.rgba(1, 1, 1, 0.8)
                                font.family: sheet.family
                                font.pixelSize: 12
                                font.weight: chip.lit ? Font.Bold : Font.Medium
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ctl.applyPreset(chip.index)
                            }
                        }
                    }
                    }

                    EffectCard {
                        icon: "qrc:/sorvane/icons/sheets/speaker_ring.svg"
                        title: ShellLanguage.pick("Усиление баса", "Bass Boost")
                        value: ctl.bassBoostText
                        level: ctl.bassBoost
                        sliderName: "bassBoostSlider"
                        onMoved: (v) => ctl.setBassBoost(v)
                    }
                    EffectCard {
                        icon: "qrc:/sorvane/icons/sheets/waves.svg"
                        title: ShellLanguage.pick("Реверберация", "Reverb")
                        value: ctl.reverbText
                        level: ctl.reverb
                        sliderName: "reverbSlider"
                        onMoved: (v) => ctl.setReverb(v)
                    }

                    Heading { text: ShellLanguage.pick("Полосы частот (10 полос)", "Frequency Bands (10 Bands)") }
                    Rectangle {
                        width: parent.width
                        height: 145
                        radius: 12
                        color: Qt.rgba(1, 1, 1, 0.04)
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.06)
                        Row {
                            anchors.fill: parent
                            anchors.margins: 6
                            Repeater {
                                model: ctl.bandRows
                                delegate: Item {
                                    id: band
                                    required property var modelData
                                    required property int index
                                    width: parent.width / 10
                                    height: parent.height
                                    Text {
                                        objectName: "bandGain" + band.index
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        y: 2
                                        text: band.modelData.label
                                        color: band.modelData.standsOut ? sheet.primary : Qt.rgba(1, 1, 1, 0.35)
                                        font.family: sheet.family
                                        font.pixelSize: 10
                                        font.weight: Font.Bold
                                    }
                                    Slider {
                                        id: bandSlider
                                        objectName: "bandSlider" + band.index
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        y: 18
                                        height: parent.height - 38
                                        width: 24
                                        orientation: Qt.Vertical
                                        from: -12
                                        to: 12
                                        value: band.modelData.gain
                                        onMoved: ctl.setBand(band.index, value)
                                        background: Rectangle {
                                            x: bandSlider.leftPadding + bandSlider.availableWidth / 2 - width / 2
                                            y: bandSlider.topPadding
                                            width: 4
                                            height: bandSlider.availableHeight
                                            radius: 2
                                            color: Qt.rgba(1, 1, 1, 0.1)
                                            Rectangle {
                                                width: parent.width
                                                radius: 2
                                                color: sheet.primary
                                                readonly property real mid: parent.height / 2
                                                readonly property real at: bandSlider.visualPosition * parent.height
                                                y: Math.min(mid, at)
                                                height: Math.abs(mid - at)
                                            }
                                        }
                                        handle: Rectangle {
                                            x: bandSlider.leftPadding + bandSlider.availableWidth / 2 - width / 2
                                            y: bandSlider.topPadding + bandSlider.visualPosition * (bandSlider.availableHeight - height)
                                            width: 14
                                            height: 14
                                            radius: 7
                                            color: "white"
                                        }
                                    }
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        anchors.bottom: parent.bottom
                                        text: band.modelData.frequency
                                        color: Qt.rgba(1, 1, 1, 0.5)
                                        font.family: sheet.family
                                        font.pixelSize: 10
                                    }
                                }
                            }
                        }
                    }

                    ShellTextButton {
                        objectName: "equalizerReset"
                        anchors.horizontalCenter: parent.horizontalCenter
                        kind: "outlined"
                        text: ShellLanguage.pick("Сбросить эквалайзер и эффекты", "Reset Equalizer & Effects")
                        leadingIcon: "qrc:/sorvane/icons/sheets/reset.svg"
                        minHeight: 34
                        fontSize: 12
                        iconSize: 14
                        onClicked: ctl.reset()
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The playback rate (as a multiplier or a tempo) and the sleep timer, in a popover at the bottom right.
Popup {
    id: sheet
    objectName: "speedSheet"

    readonly property alias controller: ctl
    readonly property string family: ShellAppearance.fontFamily
    readonly property color primary: ShellAppearance.accent
    readonly property color moonBlue: "#8AB4FF"

    function show() {
        ctl.tab = 0;
        ctl.resetMinutes();
        open();
    }

    parent: Overlay.overlay
    width: parent ? Math.min(360, parent.width - 84 - 16) : 360
    x: parent ? parent.width - 84 - width : 0
    y: parent ? Math.max(8, parent.height - 176 - height) : 0
    modal: true
    focus: true
    dim: true
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.58)
        Accessible.name: "Закрыть скорость и таймер"
    }
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Fades on an ease-out curve while the scale follows the raw progress, about the bottom right.
    property real entry: 1
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: sheet; property: "entry"; from: 0; to: 1; duration: 220 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160; easing.type: Easing.InCubic }
        NumberAnimation { target: sheet; property: "entry"; from: 1; to: 0; duration: 160 }
    }
    onClosed: ctl.releaseStep()

    background: Rectangle {
        color: "#101013"
        radius: 18
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.09)
        transform: Scale { origin.x: sheet.width; origin.y: sheet.height; xScale: 0.96 + 0.04 * sheet.entry; yScale: xScale }
    }

    SpeedSheetController {
        id: ctl
        player: PlayerBarServices.player
    }

    component Caption: Text {
        color: Qt.rgba(1, 1, 1, 0.45)
        font.family: sheet.family
        font.pixelSize: 11
    }
    // A 28 × 28 step button that repeats while held.
    component StepButton: Rectangle {
        id: step
        property string kind
        property int direction: 1
        readonly property bool usable: kind === "bpm" ? ctl.canStepBpm(direction) && ctl.bpm >= 0
                                                      : ctl.canStepMinutes(direction) && ctl.customMinutes >= 0
        width: 28
        height: 28
        radius: 8
        color: Qt.rgba(1, 1, 1, hold.pressed && usable ? 0.16 : 0.08)
        SvgIcon {
            anchors.centerIn: parent
            width: 14
            height: 14
            source: step.direction < 0 ? "qrc:/sorvane/icons/minus.svg" : "qrc:/sorvane/icons/plus.svg"
            color: Qt.rgba(1, 1, 1, step.usable ? 0.9 : 0.25)
        }
        MouseArea {
            id: hold
            anchors.fill: parent
            cursorShape: step.usable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onPressed: ctl.pressStep(step.kind, step.direction)
            onReleased: ctl.releaseStep()
            onCanceled: ctl.releaseStep()
        }
    }

    contentItem: Column {
        spacing: 14

        // the tab switch
        Rectangle {
            width: parent.width
            height: 40
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.05)
            Row {
                anchors.fill: parent
                anchors.margins: 3
                Repeater {
                    model: 2
                    delegate: Rectangle {
                        id: tabPart
                        required property int index
                        readonly property bool selected: ctl.tab === index
                        readonly property bool timerTab: index === 1
                        readonly property color tint: timerTab && ctl.timerActive ? sheet.moonBlue
                                                    : selected ? "white" : Qt.rgba(1, 1, 1, 0.5)
                        objectName: timerTab ? "speedTabTimer" : "speedTabSpeed"
                        width: (parent.width) / 2
                        height: parent.height
                        radius: 9
                        color: selected ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            SvgIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 15
                                height: 15
                                source: tabPart.timerTab ? (ctl.timerActive ? "qrc:/sorvane/icons/sheets/moon_fill.svg" : "qrc:/sorvane/icons/sheets/moon.svg")
                                                         : "qrc:/sorvane/icons/sheets/speedometer.svg"
                                color: !tabPart.timerTab && tabPart.selected ? sheet.primary : tabPart.tint
                            }
                            Text {
                                objectName: tabPart.objectName + "Label"
                                anchors.verticalCenter: parent.verticalCenter
                                text: tabPart.timerTab ? (ctl.timerActive ? ShellLanguage.pick("Таймер: активен", "Timer: active")
                                                                          : ShellLanguage.pick("Таймер сна", "Sleep Timer"))
                                                       : ShellLanguage.pick("Скорость / BPM", "Speed / BPM")
                                color: tabPart.tint
                                font.family: sheet.family
                                font.pixelSize: 12
                                font.weight: tabPart.selected ? Font.Bold : Font.Medium
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: ctl.tab = tabPart.index
                        }
                    }
                }
            }
        }

        // ---- speed tab
        Column {
            width: parent.width
            visible: ctl.tab === 0
            spacing: 12

            Item {
                width: parent.width
                height: 54
                Column {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "speedRate"
                        text: ctl.rateText
                        color: "white"
                        font.family: sheet.family
                        font.pixelSize: 30
                        font.weight: Font.Bold
                    }
                    Caption { text: ShellLanguage.pick("Множитель", "Multiplier") }
                }
                Column {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        StepButton { objectName: "bpmMinus"; kind: "bpm"; direction: -1 }
                        Text {
                            objectName: "speedBpm"
                            anchors.verticalCenter: parent.verticalCenter
                            text: ctl.bpm + " BPM"
                            color: sheet.primary
                            font.family: sheet.family
                            font.pixelSize: 16
                            font.weight: Font.Bold
                        }
                        StepButton { objectName: "bpmPlus"; kind: "bpm"; direction: 1 }
                    }
                    Caption { anchors.right: parent.right; text: "Темп (удары / мин)" }
                }
            }

            SheetSlider {
                id: bpmSlider
                objectName: "bpmSlider"
                width: parent.width
                from: 60
                to: 240
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: Math.max(60, Math.min(240, ctl.bpm))
                onMoved: ctl.setBpm(value)
            }
            Item {
                width: parent.width
                height: 14
                Caption { anchors.left: parent.left; text: "60 BPM (0.5x)" }
                Caption { anchors.horizontalCenter: parent.horizontalCenter; text: "120 BPM (1.0x)" }
                Caption { anchors.right: parent.right; text: "240 BPM (2.0x)" }
            }

            Row {
                width: parent.width
                spacing: 6
                Repeater {
                    model: ctl.presets
                    delegate: Rectangle {
                        id: preset
                        required property var modelData
                        required property int index
                        objectName: "speedPreset" + index
                        readonly property bool lit: modelData.highlighted
                        width: (parent.width - 18) / 4
                        height: 46
                        radius: 10
                        color: lit ? "white" : Qt.rgba(1, 1, 1, 0.06)
                        Behavior on color { ColorAnimation { duration: 140 } }
                        Column {
                            anchors.centerIn: parent
                            spacing: 1
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: preset.modelData.name
                                color: preset.lit ? "black" : "white"
                                font.family: sheet.family
                                font.pixelSize: 12
                                font.weight: Font.Bold
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: preset.modelData.caption
                                color: preset.lit ? Qt.rgba(0, 0, 0, 0.6) : Qt.rgba(1, 1, 1, 0.45)
                                font.family: sheet.family
                                font.pixelSize: 10
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: ctl.applyPreset(preset.modelData.rate)
                        }
                    }
                }
            }

            ShellTextButton {
                objectName: "rememberRate"
                width: parent.width
                kind: "filled"
                fill: "white"
                fillText: "black"
                text: "Запомнить скорость"
                onClicked: {
                    ctl.rememberRate();
                    sheet.close();
                }
            }
        }

        // ---- sleep-timer tab
        Column {
            width: parent.width
            visible: ctl.tab === 1
            spacing: 12

            Rectangle {
                objectName: "sleepInfo"
                visible: ctl.timerActive
                width: parent.width
                height: infoColumn.implicitHeight + 20
                radius: 12
                color: Qt.rgba(sheet.primary.r, sheet.primary.g, sheet.primary.b, 0.12)
                border.width: 1
                border.color: Qt.rgba(sheet.primary.r, sheet.primary.g, sheet.primary.b, 0.3)
                Column {
                    id: infoColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    spacing: 6
                    Row {
                        spacing: 8
                        SvgIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            source: "qrc:/sorvane/icons/sheets/moon_stars.svg"
                            color: sheet.primary
                        }
                        Text {
                            objectName: "sleepRemaining"
                            anchors.verticalCenter: parent.verticalCenter
                            text: ctl.stopAtEndOfTrack ? "Остановится в конце текущего трека" : "Осталось: " + ctl.remainingText
                            color: "white"
                            font.family: sheet.family
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                    ShellTextButton {
                        objectName: "cancelSleepTimer"
                        kind: "text"
                        text: "Отменить таймер"
                        leadingIcon: "qrc:/sorvane/icons/close_circle.svg"
                        textColor: "#FF5449"
                        minHeight: 28
                        horizontalPadding: 6
                        fontSize: 12
                        iconSize: 14
                        onClicked: ctl.cancelSleepTimer()
                    }
                }
            }

            Text {
                text: "Выберите время отключения:"
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: sheet.family
                font.pixelSize: 12
            }

            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: [15, 30, 45, 60]
                    delegate: ShellTextButton {
                        required property int modelData
                        objectName: "sleepChip" + modelData
                        kind: "outlined"
                        text: modelData + " мин"
                        minHeight: 32
                        radius: 16
                        fontSize: 12
                        onClicked: {
                            ctl.startSleepTimer(modelData);
                            sheet.close();
                        }
                    }
                }
            }

            Rectangle {
                objectName: "sleepAtEnd"
                width: parent.width
                height: 42
                radius: 12
                readonly property bool lit: ctl.stopAtEndOfTrack
                color: lit ? Qt.rgba(sheet.primary.r, sheet.primary.g, sheet.primary.b, 0.14)
                           : Qt.rgba(1, 1, 1, atEndMouse.containsMouse ? 0.08 : 0.05)
                border.width: 1
                border.color: lit ? sheet.primary : Qt.rgba(1, 1, 1, 0.08)
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    SvgIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        source: "qrc:/sorvane/icons/sheets/stop.svg"
                        color: parent.parent.lit ? sheet.primary : "white"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "В конце трека"
                        color: "white"
                        font.family: sheet.family
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                MouseArea {
                    id: atEndMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        ctl.startAtEndOfTrack();
                        sheet.close();
                    }
                }
            }

            RowLayout {
                width: parent.width
                spacing: 8
                StepButton { objectName: "minutesMinus"; kind: "minutes"; direction: -1 }
                Text {
                    objectName: "customMinutes"
                    text: ctl.customMinutes + " минут"
                    color: "white"
                    font.family: sheet.family
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    Layout.preferredWidth: 80
                }
                StepButton { objectName: "minutesPlus"; kind: "minutes"; direction: 1 }
                Item { Layout.fillWidth: true }
                ShellTextButton {
                    objectName: "sleepStart"
                    text: "Старт"
                    minHeight: 32
                    onClicked: {
                        ctl.startSleepTimer(ctl.customMinutes);
                        sheet.close();
                    }
                }
            }
        }
    }
}

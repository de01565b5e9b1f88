import QtQuick
import Sorvane

// The Color Accent card, or (buttonCard) the Button Color card with its "Match Accent" chip and a
// sample button; both choose from the creator's ten-colour palette.
Rectangle {
    id: card
    property ThemeCreatorState creator
    property bool buttonCard: false
    property string title

    readonly property int revision: creator ? creator.revision : 0
    readonly property color shown: buttonCard ? creator.effectiveButtonColor : creator.accent
    readonly property bool matchAccent: buttonCard && !creator.hasButtonColor
    function swatches(rev) {
        const out = [];
        for (const c of creator.palette) {
            const light = creator.isLight(c);
            const selected = buttonCard ? creator.isButtonColor(c) : Qt.colorEqual(c, creator.accent);
            out.push({ color: c, selected: selected, light: light, name: c.toString() });
        }
        return out;
    }

    width: 340
    height: content.implicitHeight + 28
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.035)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Column {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12

        Row {
            spacing: 12
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 14
                color: card.shown
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.2)
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: card.title
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                Text {
                    visible: card.buttonCard
                    text: card.matchAccent ? ShellLanguage.pick("Используется акцент темы", "Uses theme accent")
                                           : ShellLanguage.pick("Индивидуальный цвет", "Custom color")
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 11
                }
            }
        }

        Flow {
            width: parent.width
            spacing: 8
            Rectangle {
                objectName: "matchAccentChip"
                visible: card.buttonCard
                width: matchLabel.implicitWidth + 22
                height: 32
                radius: 16
                color: card.matchAccent ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.05)
                border.width: card.matchAccent ? 2 : 1
                border.color: card.matchAccent ? "white" : Qt.rgba(1, 1, 1, 0.15)
                Text {
                    id: matchLabel
                    anchors.centerIn: parent
                    text: ShellLanguage.pick("Как акцент", "Match Accent")
                    color: card.matchAccent ? "white" : Qt.rgba(1, 1, 1, 0.5)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.creator.setButtonColor(null)
                }
            }
            SettingsSwatches {
                width: Math.min(parent.width, 6 * 40)
                swatchSize: 32
                spacing: 8
                swatchPrefix: card.buttonCard ? "buttonSwatch_" : "accentSwatch_"
                swatches: card.swatches(card.revision)
                onPicked: (index) => {
                    const c = card.creator.palette[index];
                    if (card.buttonCard) card.creator.setButtonColor(c);
                    else card.creator.accent = c;
                }
            }
        }

        Rectangle {
            objectName: "sampleButton"
            visible: card.buttonCard
            width: sampleRow.implicitWidth + 32
            height: 36
            radius: 18
            color: card.shown
            Row {
                id: sampleRow
                anchors.centerIn: parent
                spacing: 8
                SettingsIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "bolt"
                    size: 15
                    color: card.creator.contentColorOn(card.shown)
                }
                Text {
                    objectName: "sampleButtonText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: ShellLanguage.pick("Пример кнопки", "Sample Button")
                    color: card.creator.contentColorOn(card.shown)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}

import QtQuick
import Sorvane

// Nothing found: the query, the failed sources with their messages, advice, retry and settings.
Flickable {
    id: state
    objectName: "searchEmptyState"

    property string query
    property var errors: []
    property bool english: false
    signal retry()
    signal settings()

    readonly property bool hasErrors: errors.length > 0
    readonly property color amber: "#F59E0B"
    readonly property color info: "#62C3E5"

    contentWidth: width
    contentHeight: Math.max(height, cardBox.height + 48)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Item {
        width: state.width
        height: state.contentHeight
        LazyGlow {
            anchors.fill: cardBox
            glowRadius: 14
            cornerRadius: 30
            color: Qt.rgba(0, 0, 0, 0.4)
        }
        Rectangle {
            id: cardBox
            objectName: "emptyCard"
            anchors.centerIn: parent
            width: Math.min(540, state.width - 48)
            height: content.implicitHeight + 48
            radius: 16
            color: "#121216"
            border.width: 1
            border.color: state.hasErrors ? Qt.rgba(0.96, 0.62, 0.04, 0.30) : Qt.rgba(1, 1, 1, 0.12)

            Column {
                id: content
                anchors.top: parent.top
                anchors.topMargin: 24
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 48
                spacing: 0

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 44
                    height: 44
                    radius: 22
                    color: state.hasErrors ? Qt.rgba(0.96, 0.62, 0.04, 0.15) : Qt.rgba(1, 1, 1, 0.08)
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        source: state.hasErrors ? "qrc:/sorvane/icons/warning.svg" : "qrc:/sorvane/icons/search.svg"
                        color: state.hasErrors ? state.amber : Qt.rgba(1, 1, 1, 0.7)
                    }
                }
                Item { width: 1; height: 14 }
                Text {
                    objectName: "emptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: state.english ? "Nothing found for \"" + state.query + "\""
                                        : "Ничего не найдено по запросу «" + state.query + "»"
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    font.family: ShellAppearance.fontFamily
                    color: "white"
                }
                Item { width: 1; height: 8 }
                Text {
                    objectName: "emptyExplanation"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: state.hasErrors ? "Обнаружены проблемы с получением результатов от музыкальных сервисов:"
                                          : "Возможно, трек или автор отсутствует в каталоге, либо название написано с опечаткой."
                    font.pixelSize: 13
                    font.family: ShellAppearance.fontFamily
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                Item { width: 1; height: state.hasErrors ? 14 : 0 }
                Rectangle {
                    visible: state.hasErrors
                    width: parent.width
                    height: errorList.implicitHeight + 20
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.04)
                    Column {
                        id: errorList
                        objectName: "errorList"
                        anchors.centerIn: parent
                        width: parent.width - 24
                        spacing: 6
                        Repeater {
                            model: state.errors
                            Text {
                                required property var modelData
                                width: errorList.width
                                wrapMode: Text.Wrap
                                textFormat: Text.StyledText
                                text: "<font color=\"" + state.info + "\">• </font><b><font color=\"#ffffff\">"
                                      + modelData.label + ": </font></b>" + modelData.message
                                font.pixelSize: 12
                                font.family: ShellAppearance.fontFamily
                                color: Qt.rgba(1, 1, 1, 0.7)
                            }
                        }
                    }
                }
                Item { width: 1; height: state.hasErrors ? 12 : 0 }
                Rectangle {
                    visible: state.hasErrors
                    width: parent.width
                    height: advice.implicitHeight + 20
                    radius: 10
                    color: Qt.rgba(0.38, 0.76, 0.90, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(0.38, 0.76, 0.90, 0.2)
                    Column {
                        id: advice
                        anchors.centerIn: parent
                        width: parent.width - 24
                        spacing: 4
                        // A drawn bulb: an emoji needs a colour-emoji font the desktop may lack.
                        Row {
                            spacing: 6
                            SvgIcon {
                                objectName: "adviceIcon"
                                width: 14; height: 14
                                anchors.verticalCenter: parent.verticalCenter
                                source: "qrc:/sorvane/icons/lightbulb.svg"
                                color: state.info
                            }
                            Text { text: "Рекомендации по решению:"; font.pixelSize: 12; font.bold: true; color: state.info; font.family: ShellAppearance.fontFamily }
                        }
                        Repeater {
                            model: ["1. Проверьте интернет или попробуйте включить / выключить VPN.",
                                    "2. Spotify и SoundCloud из РФ могут требовать VPN; Яндекс Музыка за границей или с иностранным VPN может блокировать поток.",
                                    "3. Перезагрузите нужный сервис в настройках или повторите поиск."]
                            Text {
                                required property string modelData
                                width: advice.width
                                wrapMode: Text.Wrap
                                text: modelData
                                font.pixelSize: 12
                                font.family: ShellAppearance.fontFamily
                                color: Qt.rgba(1, 1, 1, 0.7)
                            }
                        }
                    }
                }
                Item { width: 1; height: 16 }
                Flow {
                    width: parent.width
                    spacing: 10
                    layoutDirection: Qt.LeftToRight
                    property real rowWidth: retryButton.width + settingsButton.width + 10
                    leftPadding: Math.max(0, (width - rowWidth) / 2)
                    ShellTextButton {
                        id: retryButton
                        objectName: "retryButton"
                        text: "Повторить поиск"
                        leadingIcon: "refresh"
                        iconSize: 14
                        spacing: 6
                        fill: ShellAppearance.theme.effectiveButtonColor
                        fillText: "black"
                        fontSize: 12
                        fontWeight: Font.Bold
                        minHeight: 36
                        radius: 18
                        onClicked: state.retry()
                    }
                    ShellTextButton {
                        id: settingsButton
                        objectName: "serviceSettingsButton"
                        kind: "outlined"
                        text: "Настройки сервисов и VPN"
                        leadingIcon: "settings"
                        iconSize: 14
                        spacing: 6
                        textColor: "white"
                        fontSize: 12
                        fontWeight: Font.Normal
                        minHeight: 36
                        radius: 18
                        onClicked: state.settings()
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Sorvane

// The subscriptions panel of the engine mode: a text or file to add, the refresh-through-the-tunnel
// switch, and one card per subscription with its figures, errors and warnings, its refresh interval
// and the server choice. Russian only, as the subscription store's own messages are.
Column {
    id: panel
    objectName: "networkSubscriptions"
    readonly property alias controller: ctl
    readonly property color buttonColor: ShellAppearance.theme.effectiveButtonColor
    readonly property color orange: "#FFA040"
    width: parent ? parent.width : 400
    spacing: 12

    NetworkSubscriptionsController { id: ctl }
    Connections {
        target: ctl
        function onTextTaken() { input.text = ""; }
    }

    component Line: Text {
        width: parent ? parent.width : implicitWidth
        wrapMode: Text.WordWrap
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 12
    }

    Text {
        width: parent.width
        wrapMode: Text.WordWrap
        text: "Встроенный sing-box · подписки и серверы"
        color: "white"
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 13
        font.weight: Font.Bold
    }

    Column {
        width: parent.width
        spacing: 6
        Text {
            text: "Ссылка подписки, ссылка сервера или конфигурация"
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
        }
        Rectangle {
            width: parent.width
            // One to four visible lines, then the field scrolls.
            height: Math.min(Math.max(input.implicitHeight, 42), 4 * input.font.pixelSize * 1.45 + 20)
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.05)
            border.width: input.activeFocus ? 1.5 : 1
            border.color: input.activeFocus ? panel.buttonColor : Qt.rgba(1, 1, 1, 0.1)
            ScrollView {
                anchors.fill: parent
                TextArea {
                    id: input
                    objectName: "subscriptionInput"
                    color: "#f2f2f5"
                    placeholderText: "https://… · vless://… · sing-box JSON"
                    placeholderTextColor: Qt.rgba(1, 1, 1, 0.38)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    wrapMode: TextEdit.WrapAnywhere
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    selectByMouse: true
                    background: null
                }
            }
        }
    }

    Flow {
        width: parent.width
        spacing: 10
        ShellTextButton {
            objectName: "subscriptionAddButton"
            enabled: !ctl.busy
            fill: panel.buttonColor
            fillText: ShellAppearance.luminance(panel.buttonColor) > 0.5 ? "black" : "white"
            leadingIcon: "plus"
            text: ctl.busy ? "Импорт…" : "Добавить"
            onClicked: ctl.requestAdd(input.text)
        }
        ShellTextButton {
            objectName: "subscriptionFileButton"
            enabled: !ctl.busy
            kind: "outlined"
            textColor: "white"
            leadingIcon: "settings/folder_open"
            text: "Из файла"
            onClicked: ctl.requestAddFromFile()
        }
    }

    SettingsToggleRow {
        objectName: "subscriptionViaTunnel"
        enabled: !ctl.busy
        opacity: enabled ? 1 : 0.5
        title: "Обновлять подписки через запущенный сервер"
        subtitle: "Включите, если ссылка подписки не открывается напрямую"
        value: ctl.updateViaTunnel
        tint: panel.buttonColor
        onChanged: (value) => ctl.requestUpdateViaTunnel(value)
    }

    Line {
        objectName: "subscriptionError"
        visible: text !== ""
        text: ctl.error
        color: panel.orange
    }

    Repeater {
        model: ctl.groups
        delegate: Rectangle {
            id: card
            required property var modelData
            required property int index
            readonly property bool locked: ctl.busy || modelData.refreshing
            objectName: "subscriptionCard_" + index
            width: panel.width
            implicitHeight: cardBody.implicitHeight + 24
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.035)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.07)
            Column {
                id: cardBody
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                Item {
                    width: parent.width
                    height: Math.max(cardTitle.implicitHeight, 32)
                    Text {
                        id: cardTitle
                        objectName: "subscriptionTitle_" + card.index
                        anchors.left: parent.left
                        anchors.right: buttons.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        text: card.modelData.title
                        color: "white"
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.Bold
                    }
                    Row {
                        id: buttons
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Item {
                            visible: card.modelData.hasUrl
                            width: 32; height: 32
                            ShellIconButton {
                                objectName: "subscriptionRefresh_" + card.index
                                anchors.fill: parent
                                visible: !card.modelData.refreshing
                                enabled: !card.locked
                                opacity: enabled ? 1 : 0.4
                                icon: "refresh"
                                iconSize: 16
                                tooltip: "Обновить подписку"
                                onClicked: ctl.requestRefresh(card.modelData.id)
                            }
                            BusySpinner {
                                anchors.centerIn: parent
                                visible: card.modelData.refreshing
                                width: 18 + 12; height: 18 + 12
                                running: visible
                                color: panel.buttonColor
                            }
                        }
                        ShellIconButton {
                            objectName: "subscriptionRemove_" + card.index
                            enabled: !card.locked
                            opacity: enabled ? 1 : 0.4
                            icon: "trash"
                            iconSize: 16
                            tooltip: "Удалить подписку"
                            onClicked: ctl.requestRemove(card.modelData.id)
                        }
                    }
                }
                Line {
                    objectName: "subscriptionUsage_" + card.index
                    visible: text !== ""
                    text: card.modelData.usage
                }
                Line {
                    objectName: "subscriptionUpdated_" + card.index
                    visible: text !== ""
                    text: card.modelData.updated
                    color: Qt.rgba(1, 1, 1, 0.45)
                }
                Line {
                    objectName: "subscriptionErrorText_" + card.index
                    visible: text !== ""
                    text: card.modelData.errorText
                    color: panel.orange
                }
                Line {
                    objectName: "subscriptionWarnings_" + card.index
                    visible: text !== ""
                    text: card.modelData.warnings
                    color: panel.orange
                }
                SettingsDropdown {
                    objectName: "subscriptionInterval_" + card.index
                    visible: card.modelData.hasUrl
                    label: "Автообновление"
                    entries: card.modelData.intervals
                    current: card.modelData.interval
                    enabled: !ctl.busy
                    onChosen: (value) => ctl.requestInterval(card.modelData.id, value)
                }
                SettingsDropdown {
                    objectName: "subscriptionServer_" + card.index
                    label: "Сервер"
                    placeholder: "Сервер не выбран"
                    entries: card.modelData.profiles
                    current: card.modelData.selectedProfile
                    enabled: !ctl.busy && !ctl.routingBusy
                    onChosen: (value) => ctl.requestSelect(card.modelData.id, value)
                }
                Line {
                    objectName: "subscriptionInsecure_" + card.index
                    visible: card.modelData.selectedInsecure
                    text: "⚠ Провайдер отключил проверку сертификата для этого сервера: соединение можно подменить."
                    color: panel.orange
                }
            }
        }
    }

    Line {
        text: "Если включён другой VPN, добавьте процесс Sorvane в его исключения: sorvane.exe на Windows, sorvane на Linux. Тогда встроенное подключение не будет проходить через основной VPN. Возможность исключать процессы зависит от вашего VPN-клиента."
        color: Qt.rgba(1, 1, 1, 0.42)
        font.pixelSize: 11
    }
    Line {
        text: "Работает только для выбранных ниже сервисов. Системный VPN и маршруты не изменяются. Произвольные профили и цепочки импортируйте как sing-box JSON из Throne."
        color: Qt.rgba(1, 1, 1, 0.42)
        font.pixelSize: 11
    }
}

import QtQuick
import Sorvane

// The network page: the connection mode and what that mode needs (the subscriptions panel, the
// proxy address, the tunnel configuration, tpws), the start and stop of routing with its status,
// and which services are routed. Everything is read from and written to the routing service through
// the controller; the page keeps the two text fields and nothing else.
Column {
    id: page
    objectName: "settingsNetworkPage"
    property var dialog
    property var host
    readonly property alias controller: ctl
    readonly property color buttonColor: ShellAppearance.theme.effectiveButtonColor
    readonly property string mode: ctl.mode
    spacing: 14

    NetworkPageController { id: ctl }
    // Closing the window leaves the page: its failed import goes with it.
    onVisibleChanged: if (!visible) ctl.leave()
    Connections {
        target: ctl
        function onMessage(text, ok) { if (page.host) page.host.showMessage(text, ok); }
    }

    component Card: Rectangle {
        default property alias content: cardBody.data
        width: parent ? parent.width : 400
        implicitHeight: cardBody.implicitHeight + 32
        radius: 14
        color: "#17171B"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.06)
        Column {
            id: cardBody
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
        }
    }
    component Note: Text {
        width: parent ? parent.width : implicitWidth
        color: Qt.rgba(1, 1, 1, 0.45)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 11
        wrapMode: Text.WordWrap
    }

    Item { width: 1; height: 4 }
    SettingsSectionTitle {
        objectName: "networkTitle"
        title: ShellLanguage.pick("Сеть и обход блокировок", "Network & Routing")
        subtitle: ShellLanguage.pick("Настройте сетевые маршруты, прокси или туннелирование для внешних стриминговых сервисов.",
                                     "Configure network routes, proxies or tunneling for external streaming providers.")
    }

    Card {
        objectName: "networkConnectionCard"
        Item {
            width: parent.width
            height: Math.max(modeHeading.implicitHeight, badge.height)
            Text {
                id: modeHeading
                anchors.verticalCenter: parent.verticalCenter
                text: ShellLanguage.pick("Способ подключения", "Connection Mode")
                color: "white"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Rectangle {
                id: badge
                objectName: "networkActiveBadge"
                visible: ctl.ready
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 24
                width: badgeRow.implicitWidth + 18
                radius: 12
                color: Qt.rgba(page.buttonColor.r, page.buttonColor.g, page.buttonColor.b, 0.16)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7; height: 7; radius: 3.5
                        color: page.buttonColor
                    }
                    Text {
                        text: ShellLanguage.pick("Активен", "Active")
                        color: page.buttonColor
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
            }
        }

        SettingsDropdown {
            objectName: "networkModeDropdown"
            entries: ctl.modes
            current: ctl.mode
            enabled: !ctl.busy
            onChosen: (value) => ctl.requestMode(value)
        }

        Loader {
            objectName: "networkSubscriptionsLoader"
            width: parent.width
            active: page.mode === "singbox"
            visible: active
            sourceComponent: Component { SettingsNetworkSubscriptions { } }
        }

        // One field for both proxy modes, so the typed address survives a switch between them.
        SettingsCredentialField {
            id: proxyField
            objectName: "networkProxyField"
            visible: page.mode === "http" || page.mode === "socks"
            label: ShellLanguage.pick("Адрес прокси", "Proxy Address")
            hint: page.mode === "socks" ? "socks5://127.0.0.1:1080" : "http://127.0.0.1:8080"
            accent: page.buttonColor
            Component.onCompleted: text = ctl.proxyAddress
        }

        Column {
            visible: page.mode === "vpn"
            width: parent.width
            spacing: 8
            ShellTextButton {
                objectName: "networkImportButton"
                kind: "outlined"
                enabled: !ctl.busy
                leadingIcon: "settings/file_plus"
                text: ShellLanguage.pick("Импортировать .conf", "Import .conf")
                textColor: "white"
                onClicked: ctl.requestImport()
            }
            Text {
                objectName: "networkConfigLine"
                visible: ctl.configName !== ""
                width: parent.width
                wrapMode: Text.WrapAnywhere
                text: ShellLanguage.pick("Конфигурация: ", "Config: ") + ctl.configName
                color: Qt.rgba(1, 1, 1, 0.8)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
            }
            Note {
                text: ShellLanguage.pick("Туннель работает только внутри приложения и не меняет системные маршруты.",
                                         "Tunnel only routes app audio and traffic, leaving your OS routes untouched.")
            }
        }

        Column {
            visible: page.mode === "zapret"
            width: parent.width
            spacing: 8
            ShellTextButton {
                objectName: "networkTpwsButton"
                kind: "outlined"
                enabled: !ctl.busy
                leadingIcon: "settings/folder_open"
                text: ShellLanguage.pick("Выбрать tpws из установленного zapret", "Select tpws executable from zapret")
                textColor: "white"
                onClicked: ctl.requestTpws()
            }
            Text {
                objectName: "networkTpwsPath"
                visible: ctl.tpwsPath !== ""
                width: parent.width
                wrapMode: Text.WrapAnywhere
                text: ShellLanguage.pick("Путь к tpws: ", "tpws path: ") + ctl.tpwsPath
                color: Qt.rgba(1, 1, 1, 0.8)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
            }
            SettingsCredentialField {
                id: argsField
                objectName: "networkTpwsArgs"
                label: ShellLanguage.pick("Параметры tpws", "tpws Arguments")
                hint: "--split-pos=1"
                accent: page.buttonColor
                Component.onCompleted: text = ctl.tpwsArgs
            }
            Note {
                text: ShellLanguage.pick("tpws запускается как локальный SOCKS5-прокси; выберите исполняемый файл tpws из вашей установки zapret (например, /opt/zapret/tpws/tpws).",
                                         "tpws runs as a local SOCKS5 proxy; choose the tpws binary of your zapret installation (for example /opt/zapret/tpws/tpws).")
            }
        }

        Row {
            spacing: 10
            ShellTextButton {
                objectName: "networkApplyButton"
                enabled: !ctl.busy
                fill: page.buttonColor
                fillText: ShellAppearance.luminance(page.buttonColor) > 0.5 ? "black" : "white"
                leadingIcon: ctl.busy ? "" : "play"
                showLeadingItem: ctl.busy
                leadingItem: BusySpinner {
                    width: 18; height: 18
                    running: ctl.busy
                    color: ShellAppearance.luminance(page.buttonColor) > 0.5 ? "black" : "white"
                }
                text: ctl.busy ? ShellLanguage.pick("Запуск…", "Starting…") : ShellLanguage.pick("Применить / запустить", "Apply & Start")
                onClicked: ctl.requestApply(proxyField.text, argsField.text)
            }
            ShellTextButton {
                objectName: "networkStopButton"
                visible: ctl.ready
                kind: "outlined"
                textColor: "white"
                text: ShellLanguage.pick("Остановить", "Stop")
                onClicked: ctl.requestStop()
            }
        }

        Text {
            objectName: "networkStatusLine"
            visible: text !== ""
            width: parent.width
            wrapMode: Text.WordWrap
            text: ctl.statusLine
            color: "#FFA040"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
        }
    }

    Card {
        objectName: "networkServicesCard"
        SettingsSectionTitle {
            title: ShellLanguage.pick("Маршрутизация по сервисам", "Service-Specific Routing")
            subtitle: ShellLanguage.pick("Выберите, какие сервисы направлять через прокси или VPN-туннель. Обложки и аватарки загружаются напрямую.",
                                         "Choose which services route through the proxy or VPN tunnel. Cover artwork and avatars load directly.")
        }
        Repeater {
            model: ctl.services
            delegate: SettingsToggleRow {
                required property var modelData
                objectName: "networkService_" + modelData.key
                title: modelData.label
                value: modelData.on
                tint: page.buttonColor
                onChanged: (value) => ctl.requestService(modelData.key, value)
            }
        }
    }
    Item { width: 1; height: 8 }
}

import QtQuick
import Sorvane

// The Yandex method chooser: three tiles, the first recommended. Emits chosen once with the tile's
// key, or null when cancelled.
SignInDialogFrame {
    id: dialog
    objectName: "yandexLoginMethodDialog"

    property var result: null
    signal chosen(var key)

    function show() { result = null; open(); }
    function pick(key) { result = key; close(); }

    title: "Вход в Яндекс Музыку"
    maxWidth: 500
    onDismissed: dialog.chosen(dialog.result)

    Column {
        width: dialog.innerWidth
        spacing: 12
        SignInText {
            width: parent.width
            muted: true
            text: "Выберите удобный способ авторизации:"
        }
        Repeater {
            model: [
                { key: "device", icon: "phone.svg", title: "По коду (" + SignInDialogs.shortDeviceAddress + ")",
                  text: "Быстрый вход: перейти по ссылке и нажать «Разрешить»", best: true },
                { key: "browser", icon: "browser.svg", title: "В окне Sorvane / Браузер",
                  text: "Вход через встроенное окно или браузер по умолчанию", best: false },
                { key: "token", icon: "key.svg", title: "Ввести токен вручную",
                  text: "Вставить OAuth-токен или ссылку из адресной строки", best: false }
            ]
            Rectangle {
                required property var modelData
                objectName: "method_" + modelData.key
                width: dialog.innerWidth
                height: tileText.implicitHeight + 28
                radius: 14
                color: tileMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.04)
                border.width: modelData.best ? 2 : 1
                border.color: modelData.best ? dialog.accent : Qt.rgba(1, 1, 1, 0.10)
                SvgIcon {
                    id: tileIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    source: "qrc:/sorvane/icons/sign_in/" + modelData.icon
                    color: modelData.best ? dialog.accent : dialog.mutedColor
                }
                Column {
                    id: tileText
                    anchors.left: tileIcon.right
                    anchors.leftMargin: 14
                    anchors.right: arrow.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Row {
                        spacing: 8
                        SignInText {
                            text: modelData.title
                            font.weight: Font.DemiBold
                            wrapMode: Text.NoWrap
                        }
                        Rectangle {
                            visible: modelData.best
                            anchors.verticalCenter: parent.verticalCenter
                            width: badgeText.implicitWidth + 12
                            height: 18
                            radius: 9
                            color: dialog.accent
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: "СОВЕТУЕМ"
                                color: "#101014"
                                font.family: ShellAppearance.fontFamily
                                font.pixelSize: 10
                                font.weight: Font.Bold
                            }
                        }
                    }
                    SignInText {
                        width: parent.width
                        muted: true
                        font.pixelSize: 12
                        text: modelData.text
                    }
                }
                SvgIcon {
                    id: arrow
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: "qrc:/sorvane/icons/sign_in/chevron.svg"
                    color: dialog.mutedColor
                }
                MouseArea {
                    id: tileMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.pick(modelData.key)
                }
            }
        }
        Item {
            width: dialog.innerWidth
            height: 40
            AccountButton {
                objectName: "methodCancel"
                anchors.right: parent.right
                filled: false
                height: 38
                text: "Отмена"
                onClicked: dialog.close()
            }
        }
    }
}

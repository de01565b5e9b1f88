import QtQuick
import Sorvane

// Step 2: the four streaming services, each with its sign-in or sign-out button.
Flickable {
    id: step
    property var setup
    readonly property var ctl: setup.controller

    contentWidth: width
    contentHeight: content.implicitHeight + 64
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: content
        width: Math.min(880, step.width - 48)
        x: (step.width - width) / 2
        y: 32
        spacing: 0

        Text {
            width: parent.width
            text: ShellLanguage.pick("Подключите музыкальные сервисы", "Connect Streaming Services")
            color: "white"
            font.family: step.setup.fontFamily
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            text: ShellLanguage.pick("Вы можете войти в аккаунты прямо сейчас или пропустить этот шаг — Sorvane работает с любым набором сервисов.",
                          "You can sign in now or skip this step — Sorvane works great with any service.")
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: step.setup.fontFamily
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 22 }

        Column {
            width: parent.width
            spacing: 12
            Repeater {
                model: step.ctl.services
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "serviceCard" + index
                    width: parent.width
                    height: 84
                    radius: 16
                    color: "#0F0F13"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, modelData.signedIn ? 0.4 : 0.1)

                    Rectangle {
                        id: logoTile
                        width: 40; height: 40; radius: 11
                        anchors.left: parent.left; anchors.leftMargin: 18
                        anchors.verticalCenter: parent.verticalCenter
                        color: Qt.rgba(1, 1, 1, 0.06)
                        SvgIcon {
                            visible: index !== 3
                            anchors.centerIn: parent
                            width: 22; height: 22
                            source: modelData.logo
                        }
                        // SoundCloud's logo is drawn in its orange.
                        SvgIcon {
                            visible: index === 3
                            anchors.centerIn: parent
                            width: 22; height: 22
                            source: modelData.logo
                            color: "#FF5500"
                        }
                    }
                    Column {
                        anchors.left: logoTile.right; anchors.leftMargin: 14
                        anchors.right: action.left; anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        Row {
                            spacing: 8
                            Text {
                                text: modelData.name
                                color: "white"
                                font.family: step.setup.fontFamily
                                font.pixelSize: 14
                                font.bold: true
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: tagText.implicitWidth + 12
                                height: 18
                                radius: 6
                                color: Qt.rgba(1, 1, 1, 0.06)
                                border.width: 1
                                border.color: Qt.rgba(1, 1, 1, 0.1)
                                Text {
                                    id: tagText
                                    anchors.centerIn: parent
                                    text: modelData.tag
                                    color: Qt.rgba(1, 1, 1, 0.6)
                                    font.family: step.setup.fontFamily
                                    font.pixelSize: 9
                                    font.bold: true
                                    font.letterSpacing: 0.4
                                }
                            }
                            Rectangle {
                                visible: modelData.signedIn
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18; height: 18; radius: 9
                                color: "white"
                                OnboardingIcon { anchors.centerIn: parent; name: "check"; size: 12; color: "black" }
                            }
                        }
                        Text {
                            width: parent.width
                            text: modelData.signedIn ? modelData.accountLine : modelData.description
                            color: modelData.signedIn ? Qt.rgba(1, 1, 1, 0.8) : Qt.rgba(1, 1, 1, 0.5)
                            font.family: step.setup.fontFamily
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }
                    OnboardingButton {
                        id: action
                        objectName: "serviceButton" + index
                        anchors.right: parent.right; anchors.rightMargin: 18
                        anchors.verticalCenter: parent.verticalCenter
                        kind: modelData.signedIn ? "outlined" : "filled"
                        fill: step.ctl.buttonColor
                        fillText: step.ctl.buttonTextColor
                        text: modelData.buttonText
                        busy: modelData.busy
                        fontFamily: step.setup.fontFamily
                        fontSize: 12
                        minHeight: 36
                        radius: 10
                        onClicked: step.ctl.serviceAction(index)
                    }
                }
            }
        }
    }
}

import QtQuick
import Sorvane

// Step 5: the summary of the choices and the button that finishes the setup.
Flickable {
    id: step
    property var setup
    readonly property var ctl: setup.controller

    contentWidth: width
    contentHeight: Math.max(height, content.implicitHeight + 64)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: content
        width: Math.min(620, step.width - 48)
        x: (step.width - width) / 2
        y: Math.max(32, (step.contentHeight - implicitHeight) / 2)
        spacing: 0

        Rectangle {
            width: 80; height: 80; radius: 40
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#111115"
            border.width: 2
            border.color: "white"
            scale: step.setup.pulse
            OnboardingIcon { anchors.centerIn: parent; name: "check"; size: 36; color: "white" }
        }
        Item { width: 1; height: 24 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: ShellLanguage.pick("Всё готово к воспроизведению!", "All set for playback!")
            color: "white"
            font.family: step.setup.fontFamily
            font.pixelSize: 26
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 10 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: ShellLanguage.pick("Ваши персональные настройки применены. Наслаждайтесь музыкой без ограничений!",
                          "Your custom preferences have been applied. Enjoy limitless music!")
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: step.setup.fontFamily
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 28 }

        Rectangle {
            objectName: "summaryBox"
            width: parent.width
            height: 76
            radius: 16
            color: "#0F0F13"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
            Row {
                anchors.fill: parent
                Repeater {
                    model: [
                        { caption: ShellLanguage.pick("Тема", "Theme"), value: step.ctl.summaryTheme, name: "summaryTheme" },
                        { caption: ShellLanguage.pick("Сервисов", "Services"), value: step.ctl.summaryServices, name: "summaryServices" },
                        { caption: ShellLanguage.pick("Локальных треков", "Local Tracks"), value: String(step.ctl.localTrackCount), name: "summaryTracks" }
                    ]
                    delegate: Item {
                        required property var modelData
                        required property int index
                        width: parent.width / 3
                        height: parent.height
                        Rectangle {
                            visible: index > 0
                            width: 1; height: parent.height - 28
                            anchors.verticalCenter: parent.verticalCenter
                            color: Qt.rgba(1, 1, 1, 0.08)
                        }
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 16
                            spacing: 5
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData.caption
                                color: Qt.rgba(1, 1, 1, 0.42)
                                font.family: step.setup.fontFamily
                                font.pixelSize: 11
                            }
                            Text {
                                objectName: modelData.name
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData.value
                                color: "white"
                                font.family: step.setup.fontFamily
                                font.pixelSize: 13
                                font.bold: true
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 22 }

        OnboardingButton {
            objectName: "launchButton"
            width: parent.width
            minHeight: 52
            radius: 14
            kind: "filled"
            fill: step.ctl.buttonColor
            fillText: step.ctl.buttonTextColor
            text: ShellLanguage.pick("Запустить Sorvane", "Launch Sorvane")
            trailingIcon: "arrow_right"
            fontFamily: step.setup.fontFamily
            fontSize: 16
            fontWeight: Font.ExtraBold
            onClicked: step.ctl.complete()
        }
        Item { width: 1; height: 18 }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: ShellLanguage.pick("Пожалуйста, сообщайте о любых багах которые вы найдете в ",
                          "Please report any bugs or suggestions in ") + step.ctl.supportHandle
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: step.setup.fontFamily
            font.pixelSize: 12
            font.underline: true
            wrapMode: Text.WordWrap
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: step.ctl.openSupportLink()
            }
        }
    }
}

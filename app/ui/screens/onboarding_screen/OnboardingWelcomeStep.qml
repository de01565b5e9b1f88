import QtQuick
import Sorvane

// Step 0: the logo, the greeting and four feature cards.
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
        width: Math.min(820, step.width - 48)
        x: (step.width - width) / 2
        y: Math.max(32, (step.contentHeight - implicitHeight) / 2)
        spacing: 0

        SorvaneLogo {
            size: 64
            glow: true
            anchors.horizontalCenter: parent.horizontalCenter
            scale: step.setup.pulse
        }
        Item { width: 1; height: 26 }
        Text {
            objectName: "welcomeHeading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: ShellLanguage.pick("Добро пожаловать в Sorvane", "Welcome to Sorvane")
            color: "white"
            font.family: step.setup.fontFamily
            font.pixelSize: 23
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.4
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 12 }
        Text {
            width: Math.min(520, parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: ShellLanguage.pick("Персональный аудио-комбайн для ценителей чистого звука. Объединяйте любимые сервисы, слушайте локальную библиотеку и наслаждайтесь звуком.",
                          "A personal audio station for pure sound lovers. Combine your favorite streaming services, play your local files, and enjoy rich playback.")
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: step.setup.fontFamily
            font.pixelSize: 13
            lineHeight: 1.45
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 32 }

        Flow {
            id: cards
            spacing: 12
            // Four in a row where they fit, else two by two (never three and one).
            readonly property int fits: Math.max(1, Math.floor((parent.width + spacing) / (260 + spacing)))
            readonly property int perRow: fits >= 4 ? 4 : Math.min(fits, 2)
            // One height for all four: the tallest card's.
            property real cardHeight: 74
            width: perRow * 260 + (perRow - 1) * spacing
            anchors.horizontalCenter: parent.horizontalCenter

            Repeater {
                model: [
                    { icon: "sparkles", title: ShellLanguage.pick("Всё в одном", "All in One"),
                      desc: ShellLanguage.pick("YouTube Music, Spotify, Яндекс, SoundCloud и Локальные файлы",
                                    "YouTube Music, Spotify, Yandex, SoundCloud & Local files") },
                    { icon: "folder_plus", title: ShellLanguage.pick("Локальная музыка и оффлайн", "Local Files & Offline"),
                      desc: ShellLanguage.pick("Треки с диска ПК и скачивание без интернета", "Play songs from PC and listen offline") },
                    { icon: "microphone", title: ShellLanguage.pick("Караоке и тексты", "Karaoke & Lyrics"),
                      desc: ShellLanguage.pick("Синхронизированные слова песен в реальном времени",
                                    "Real-time synchronized word-by-word lyrics") },
                    { icon: "people", title: "Sorvane Social & Jam",
                      desc: ShellLanguage.pick("Совместное прослушивание, друзья и общие треки", "Listen together with friends in rooms") }
                ]
                delegate: Rectangle {
                    required property var modelData
                    width: 260
                    readonly property real wanted: cardTexts.implicitHeight + 28
                    onWantedChanged: if (wanted > cards.cardHeight) cards.cardHeight = wanted
                    height: cards.cardHeight
                    radius: 14
                    color: "#0F0F13"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.08)
                    Rectangle {
                        id: tile
                        width: 38; height: 38; radius: 10
                        anchors.left: parent.left; anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        color: Qt.rgba(1, 1, 1, 0.07)
                        OnboardingIcon { anchors.centerIn: parent; name: modelData.icon; size: 19; color: step.ctl.accent }
                    }
                    Column {
                        id: cardTexts
                        anchors.left: tile.right; anchors.leftMargin: 12
                        anchors.right: parent.right; anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Text {
                            width: parent.width
                            text: modelData.title
                            color: "white"
                            font.family: step.setup.fontFamily
                            font.pixelSize: 13
                            font.bold: true
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            width: parent.width
                            text: modelData.desc
                            color: Qt.rgba(1, 1, 1, 0.5)
                            font.family: step.setup.fontFamily
                            font.pixelSize: 11
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }
    }
}

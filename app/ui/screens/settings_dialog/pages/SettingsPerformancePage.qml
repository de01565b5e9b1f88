import QtQuick
import Sorvane

// The performance page: whether animated backdrops, particles and visualisers pause while the
// window is unfocused or minimised, and a strip telling which mode is on.
Column {
    id: page
    objectName: "settingsPerformancePage"
    property var dialog
    property var host
    readonly property alias controller: ctl
    PerformancePageController { id: ctl }

    SettingsGroup {
        title: ShellLanguage.pick("Фоновая оптимизация и энергосбережение", "Background Optimization & Power Saving")
        description: ShellLanguage.pick("Настройка поведения анимаций при расфокусировке окна или сворачивании",
                                        "Configure animation and visualizer behavior on window blur or minimize")
        SettingsToggleRow {
            objectName: "pauseOnBlurRow"
            tint: ShellAppearance.accent
            title: ShellLanguage.pick("Приостанавливать анимации при потере фокуса", "Pause animations when window is unfocused")
            subtitle: ShellLanguage.pick("По умолчанию отключено. При включении автоматически замораживает GIF-анимации, частицы и эквалайзер, пока вы в игре или другом окне (~0% нагрузки на CPU/GPU). Воспроизведение музыки продолжается непрерывно.",
                                         "Disabled by default. When enabled, automatically pauses GIF backgrounds, particles and visualizers while gaming or multitasking (~0% CPU/GPU overhead). Music playback continues without interruptions.")
            value: ctl.pauseOnBlur
            onChanged: (value) => ctl.pauseOnBlur = value
        }
        Item { width: 1; height: 10 }
        Rectangle {
            id: strip
            objectName: "performanceStrip"
            readonly property bool on: ctl.pauseOnBlur
            property alias text: stripText.text
            width: parent.width
            height: stripText.implicitHeight + 22
            radius: 10
            color: on ? Qt.rgba(0.063, 0.725, 0.506, 0.12) : Qt.rgba(1, 1, 1, 0.04)
            border.width: 1
            border.color: on ? Qt.rgba(0.063, 0.725, 0.506, 0.45) : Qt.rgba(1, 1, 1, 0.08)
            SettingsIcon {
                id: stripIcon
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: strip.on ? "leaf" : "sparkles"
                size: 16
                color: strip.on ? "#10B981" : Qt.rgba(1, 1, 1, 0.6)
            }
            Text {
                id: stripText
                anchors.left: stripIcon.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.WordWrap
                color: strip.on ? "#10B981" : Qt.rgba(1, 1, 1, 0.65)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 11
                text: strip.on
                      ? ShellLanguage.pick("Режим энергосбережения ВКЛЮЧЕН: фоновые анимации замораживаются для экономии CPU/GPU",
                                           "Power saving mode ON: Background animations paused to save CPU/GPU")
                      : ShellLanguage.pick("Режим максимальной плавности (по умолчанию): анимации и эффекты работают всегда",
                                           "Maximum smoothness mode (default): Animations and visual effects run continuously")
            }
        }
    }
}

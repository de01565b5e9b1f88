import QtQuick
import Sorvane

// Step 4: the six playback switches of the player-interface options.
Flickable {
    id: step
    property var setup
    readonly property var ctl: setup.controller
    readonly property var playerUi: ctl.playerUi

    contentWidth: width
    contentHeight: content.implicitHeight + 64
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: content
        width: Math.min(820, step.width - 48)
        x: (step.width - width) / 2
        y: 32
        spacing: 0

        Text {
            width: parent.width
            text: ShellLanguage.pick("Звук и воспроизведение", "Sound & Playback")
            color: "white"
            font.family: step.setup.fontFamily
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            text: ShellLanguage.pick("Настройте плавное затухание громкости, резервные источники и звук плеера.",
                          "Configure volume fading, audio fallbacks, explicit badge, and playback quality.")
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
                model: [
                    { key: "sorvane_player_show_explicit_badge", prop: "showExplicitBadge", icon: "shield_alert",
                      title: ShellLanguage.pick("Метка ненормативного контента (18+)", "Explicit 18+ Badge"),
                      desc: ShellLanguage.pick("Отображать бейдж 18+ на треках с ненормативной лексикой",
                                    "Display 18+ badge indicator on tracks with explicit lyrics") },
                    { key: "sorvane_enable_volume_fade", prop: "enableVolumeFade", icon: "speaker",
                      title: ShellLanguage.pick("Плавное нарастание и затухание (Volume Fade)", "Volume Fade In/Out"),
                      desc: ShellLanguage.pick("Исключает резкие щелчки при смене треков и паузе",
                                    "Prevents harsh clicks and pops on pause and track change") },
                    { key: "sorvane_enable_hitmo_fallback", prop: "enableHitmoFallback", icon: "bolt_circle",
                      title: ShellLanguage.pick("Резервный источник аудио (Hitmo)", "Audio Fallback Engine (Hitmo)"),
                      desc: ShellLanguage.pick("Автоматически находит трек при региональных ограничениях стримингов",
                                    "Automatically finds working audio if a song is region-restricted") },
                    { key: "sorvane_high_audio_quality", prop: "highAudioQuality", icon: "waveform",
                      title: ShellLanguage.pick("Максимальное качество (HQ 320 kbps / FLAC)", "Maximum Audio Quality (HQ 320 kbps / FLAC)"),
                      desc: ShellLanguage.pick("Приоритет высокого битрейта для наилучшей детализации звука",
                                    "Highest bitrate priority for optimal clarity") },
                    { key: "sorvane_volume_normalization", prop: "volumeNormalization", icon: "slider",
                      title: ShellLanguage.pick("Нормализация громкости (ReplayGain)", "Volume Normalization (ReplayGain)"),
                      desc: ShellLanguage.pick("Автоматически выравнивает уровень громкости между разными треками",
                                    "Even loudness across varied albums and artists") },
                    { key: "sorvane_enable_crossfade", prop: "enableCrossfade", icon: "arrows_opposed",
                      title: ShellLanguage.pick("Плавный кроссфейд (Crossfade)", "Seamless Crossfade"),
                      desc: ShellLanguage.pick("Бесшовное сведение конца одного трека с началом следующего",
                                    "Smooth blend from the end of one track into the next") }
                ]
                delegate: OnboardingToggleRow {
                    required property var modelData
                    objectName: "toggle_" + modelData.prop
                    width: parent.width
                    title: modelData.title
                    description: modelData.desc
                    icon: modelData.icon
                    value: step.playerUi[modelData.prop]
                    fontFamily: step.setup.fontFamily
                    onToggled: v => step.ctl.setSwitch(modelData.key, v)
                }
            }
        }
    }
}

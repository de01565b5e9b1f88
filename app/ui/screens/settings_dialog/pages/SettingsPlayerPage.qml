import QtQuick
import Sorvane

// The player page: the player's layout, the progress slider's style, the backup source, the
// explicit badge and the volume fade; each reaches the player-interface service.
Column {
    id: page
    objectName: "settingsPlayerPage"
    property var dialog
    property var host
    readonly property alias controller: ctl
    spacing: 12

    PlayerPageController { id: ctl }

    SettingsSectionTitle {
        title: ShellLanguage.pick("Вид плеера", "Player View")
        subtitle: ShellLanguage.pick("Внешний вид полноэкранного плеера", "Choose full player screen layout")
    }
    SettingsChoiceRow {
        objectName: "playerLayoutRow"
        tilePrefix: "playerLayout_"
        compact: true
        choices: ctl.layoutChoices
        current: ctl.layout
        onChosen: (id) => ctl.setLayout(id)
    }
    Item { width: 1; height: 4 }
    SettingsSectionTitle {
        title: ShellLanguage.pick("Тип слайдера", "Slider Style")
        subtitle: ShellLanguage.pick("Выберите стиль слайдера прогресса", "Choose progress slider style")
    }
    SettingsChoiceRow {
        objectName: "sliderStyleRow"
        tilePrefix: "sliderStyle_"
        choices: ctl.sliderChoices
        current: ctl.sliderStyle
        onChosen: (id) => ctl.setSliderStyle(id)
    }
    Item { width: 1; height: 6 }
    SettingsSectionTitle {
        uppercase: true
        title: ShellLanguage.pick("Резервные источники", "Backup Sources")
        subtitle: ShellLanguage.pick("Поиск аудиопотоков при недоступности треков на основных сервисах",
                                     "Search alternative audio streams when tracks are unavailable on primary services")
    }
    SettingsToggleRow {
        objectName: "hitmoFallbackRow"
        title: ShellLanguage.pick("Использовать Hitmo как резервный источник", "Use Hitmo as backup source")
        subtitle: ShellLanguage.pick("Позволяет находить аудиозаписи через Hitmo, если трек заблокирован или отсутствует",
                                     "Finds alternative audio streams via Hitmo if track is blocked or unavailable")
        value: ctl.hitmoFallback
        onChanged: (value) => ctl.setHitmoFallback(value)
    }
    SettingsDivider { }
    SettingsSectionTitle {
        uppercase: true
        title: ShellLanguage.pick("Метка ненормативного контента (18+)", "Explicit Badges (18+)")
        subtitle: ShellLanguage.pick("Отображение бейджа 18+ на треках с ненормативной лексикой", "Show 18+ indicator on explicit songs")
    }
    SettingsToggleRow {
        objectName: "explicitBadgeRow"
        title: ShellLanguage.pick("Показывать бейдж 18+", "Display 18+ Badge")
        subtitle: ShellLanguage.pick("Отображает компактную аккуратную метку 18+ в списках воспроизведения",
                                     "Highlights tracks with explicit lyrics across playlists and player")
        value: ctl.explicitBadge
        onChanged: (value) => ctl.setExplicitBadge(value)
    }
    SettingsDivider { }
    SettingsSectionTitle {
        uppercase: true
        title: ShellLanguage.pick("Плавное затухание (Fade in / out)", "Smooth Fade (Fade In / Out)")
        subtitle: ShellLanguage.pick("Мягкое нарастание и затухание громкости при паузе, возобновлении и смене треков",
                                     "Gentle volume fade-in and fade-out on track change, pause and resume")
    }
    SettingsToggleRow {
        objectName: "volumeFadeRow"
        title: ShellLanguage.pick("Включить плавное затухание", "Enable smooth fade")
        subtitle: ShellLanguage.pick("Убирает резкие скачки звука при переключении и паузе",
                                     "Eliminates harsh clicks when switching tracks or pausing")
        value: ctl.volumeFade
        onChanged: (value) => ctl.setVolumeFade(value)
    }
    // Only while the fade is on: its length, 100 to 1500 ms in steps of 50.
    SettingsLabeledSlider {
        objectName: "fadeDuration"
        visible: ctl.volumeFade
        label: ShellLanguage.pick("Длительность затухания", "Fade duration")
        from: ctl.fadeMinMs
        to: ctl.fadeMaxMs
        stepSize: ctl.fadeStepMs
        value: ctl.fadeDurationMs
        valueDisplay: ctl.fadeDurationMs + " " + ShellLanguage.pick("мс", "ms")
        onMoved: (value) => ctl.setFadeDuration(value)
    }
}

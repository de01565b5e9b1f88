import QtQuick
import QtQuick.Controls
import Sorvane

// The theme creator: files gathered in an asset library are dragged onto the aspects of a theme,
// colours and options chosen, and the result saved and applied, previewed live, exported as a package
// or taken to the workshop. `show(themeId)` edits that stored theme; without one a new theme is made.
Popup {
    id: dialog
    objectName: "themeCreatorDialog"

    // A floating message for the shell; `ok` false is a failure (red).
    signal notice(string text, bool ok, int durationMs)
    readonly property alias creator: creatorState
    readonly property color accent: creatorState.accent
    readonly property color buttonFill: creatorState.effectiveButtonColor
    readonly property color buttonText: creatorState.contentColorOn(buttonFill)
    readonly property real windowWidth: parent ? parent.width : 1280
    readonly property real windowHeight: parent ? parent.height : 800

    function show(themeId) {
        creatorState.startWithThemeId(themeId || "");
        nameField.text = creatorState.startName;
        tagsField.text = creatorState.startTags;
        descField.text = creatorState.startDescription;
        aspects.contentY = 0;
        open();
    }

    parent: Overlay.overlay
    x: Math.round((windowWidth - width) / 2)
    y: Math.round((windowHeight - height) / 2)
    width: Math.min(windowWidth > 1200 ? 1140 : windowWidth * 0.94, windowWidth - 32)
    height: Math.min(windowHeight > 850 ? 800 : windowHeight * 0.92, windowHeight - 48)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: creatorState.shown = true
    onClosed: creatorState.shown = false

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.97; to: 1; duration: 200; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 140 } }

    ThemeCreatorState {
        id: creatorState
        onNotice: (text, ok, durationMs) => dialog.notice(text, ok, durationMs)
        onCloseRequested: dialog.close()
    }

    background: Rectangle {
        radius: 24
        color: "#0f0f13"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    contentItem: Item {
        id: frame
        objectName: "themeCreatorFrame"

        // The top bar: badge, title, the four actions and the close button.
        Item {
            id: topBar
            width: parent.width
            height: 74
            Rectangle {
                id: badge
                x: 22
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38
                radius: 11
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: dialog.accent }
                    GradientStop { position: 1; color: Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.6) }
                }
                SettingsIcon {
                    anchors.centerIn: parent
                    name: "wand"
                    size: 20
                    color: creatorState.contentColorOn(dialog.accent)
                }
            }
            Column {
                anchors.left: badge.right
                anchors.leftMargin: 14
                anchors.right: actions.left
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: ShellLanguage.pick("Конструктор тем Sorvane", "Sorvane Theme Creator")
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: ShellLanguage.pick("Загружайте ассеты, назначайте аспекты и создавайте уникальный стиль",
                                    "Upload assets, bind aspects, and design your signature theme")
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
            }
            Row {
                id: actions
                anchors.right: closeButton.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                // Where the labelled buttons would squeeze the title below 280 pixels, they keep their icons only.
                readonly property bool compact: labelled.implicitWidth > topBar.width - 22 - 38 - 14 - 280 - 12 - 50
                ShellTextButton {
                    objectName: "saveThemeButton"
                    iconFolder: "qrc:/sorvane/icons/settings/"
                    leadingIcon: "check"
                    text: actions.compact ? "" : (creatorState.editing ? ShellLanguage.pick("Сохранить изменения", "Save Changes")
                                                                  : ShellLanguage.pick("Сохранить тему", "Save Theme"))
                    fill: dialog.buttonFill
                    fillText: dialog.buttonText
                    onClicked: creatorState.saveTheme(nameField.text)
                }
                ShellTextButton {
                    objectName: "livePreviewButton"
                    kind: "outlined"
                    iconFolder: "qrc:/sorvane/icons/settings/"
                    leadingIcon: "play"
                    text: actions.compact ? "" : ShellLanguage.pick("Применить вживую", "Live Preview")
                    outline: dialog.accent
                    textColor: dialog.accent
                    onClicked: creatorState.applyLivePreview(nameField.text)
                }
                ShellTextButton {
                    objectName: "exportThemeButton"
                    kind: "outlined"
                    iconFolder: "qrc:/sorvane/icons/settings/"
                    leadingIcon: "storage"
                    text: actions.compact ? "" : ShellLanguage.pick("Экспорт в файл", "Export to File")
                    outline: Qt.rgba(1, 1, 1, 0.22)
                    textColor: Qt.rgba(1, 1, 1, 0.85)
                    onClicked: creatorState.exportThemeToFile(nameField.text)
                }
                ShellTextButton {
                    objectName: "publishThemeButton"
                    iconFolder: "qrc:/sorvane/icons/settings/"
                    leadingIcon: "cloud"
                    text: actions.compact ? "" : ShellLanguage.pick("Опубликовать в Мастерскую", "Publish to Workshop")
                    fill: dialog.buttonFill
                    fillText: dialog.buttonText
                    enabled: !creatorState.publishing
                    onClicked: creatorState.publishToWorkshop(nameField.text, tagsField.text, descField.text)
                }
            }
            // The labelled buttons' width, measured off screen.
            Row {
                id: labelled
                visible: false
                spacing: 10
                Repeater {
                    model: [creatorState.editing ? ShellLanguage.pick("Сохранить изменения", "Save Changes") : ShellLanguage.pick("Сохранить тему", "Save Theme"),
                            ShellLanguage.pick("Применить вживую", "Live Preview"), ShellLanguage.pick("Экспорт в файл", "Export to File"),
                            ShellLanguage.pick("Опубликовать в Мастерскую", "Publish to Workshop")]
                    ShellTextButton { leadingIcon: "qrc:/sorvane/icons/settings/check.svg"; text: modelData }
                }
            }
            ShellIconButton {
                id: closeButton
                objectName: "closeThemeCreator"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                iconFolder: "qrc:/sorvane/icons/settings/"
                icon: "close"
                size: 34
                iconSize: 16
                onClicked: dialog.close()
            }
        }
        Rectangle {
            id: topDivider
            anchors.top: topBar.bottom
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.07)
        }

        // The left column: metadata, then the aspect slots.
        Flickable {
            id: aspects
            objectName: "themeCreatorAspects"
            anchors.top: topDivider.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: libraryDivider.left
            clip: true
            contentWidth: width
            contentHeight: leftColumn.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Column {
                id: leftColumn
                x: 24
                y: 22
                width: aspects.width - 48
                spacing: 16

                Row {
                    width: parent.width
                    spacing: 14
                    ThemeCreatorField {
                        id: nameField
                        objectName: "themeNameField"
                        width: (parent.width - parent.spacing) * 2 / 5
                        label: ShellLanguage.pick("Название темы", "Theme Name")
                    }
                    ThemeCreatorField {
                        id: tagsField
                        objectName: "themeTagsField"
                        width: (parent.width - parent.spacing) * 3 / 5
                        label: ShellLanguage.pick("Теги (через запятую)", "Tags (comma separated)")
                    }
                }
                ThemeCreatorField {
                    id: descField
                    objectName: "themeDescriptionField"
                    width: parent.width
                    lines: 2
                    label: ShellLanguage.pick("Описание темы", "Theme Description")
                }

                Row {
                    spacing: 10
                    topPadding: 6
                    SettingsIcon { name: "palette"; size: 18; color: dialog.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: leftColumn.width - 30
                        text: ShellLanguage.pick("Аспекты темы (перетаскивайте ассеты из библиотеки в слоты)",
                                        "Theme Aspects (drag & drop assets from library into slots)")
                        color: "white"
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        wrapMode: Text.WordWrap
                    }
                }

                Flow {
                    id: grid
                    objectName: "aspectSlotsGrid"
                    width: parent.width
                    spacing: 16

                    ThemeCreatorSlotCard {
                        id: backgroundCard
                        objectName: "slot_background"
                        creator: creatorState
                        slot: ThemeCreatorState.Background
                        iconName: "image"
                        title: ShellLanguage.pick("Фон приложения", "App Background")
                        subtitle: ShellLanguage.pick("Картинка, GIF или видео", "Image, GIF or video")
                        SettingsLabeledSlider {
                            objectName: "backgroundBlur"
                            visible: backgroundCard.filled
                            label: ShellLanguage.pick("Размытие", "Blur")
                            from: 0; to: 50
                            value: creatorState.backgroundBlur
                            valueDisplay: creatorState.backgroundBlur.toFixed(1)
                            onMoved: (v) => creatorState.backgroundBlur = v
                        }
                        SettingsLabeledSlider {
                            objectName: "backgroundDim"
                            visible: backgroundCard.filled
                            label: ShellLanguage.pick("Затемнение", "Dim")
                            from: 0; to: 0.9
                            value: creatorState.backgroundDim
                            valueDisplay: creatorState.backgroundDim.toFixed(1)
                            onMoved: (v) => creatorState.backgroundDim = v
                        }
                    }
                    ThemeCreatorSlotCard {
                        id: coverCard
                        objectName: "slot_cover"
                        creator: creatorState
                        slot: ThemeCreatorState.Cover
                        iconName: "note"
                        title: ShellLanguage.pick("Обложка трека", "Track Cover")
                        subtitle: ShellLanguage.pick("Своя обложка плеера (Image/GIF)", "Custom player cover (Image/GIF)")
                        ThemeCreatorSwitchRow {
                            visible: coverCard.filled
                            label: ShellLanguage.pick("Заменять обложку всех треков", "Override all track covers")
                            checked: creatorState.customCoverOverrideAll
                            tint: dialog.accent
                            onToggled: (v) => creatorState.customCoverOverrideAll = v
                        }
                    }
                    ThemeCreatorSlotCard {
                        id: visualizerCard
                        objectName: "slot_visualizer"
                        creator: creatorState
                        slot: ThemeCreatorState.Visualizer
                        iconName: "wave_path"
                        title: ShellLanguage.pick("Спрайт визуализатора", "Visualizer Sprite")
                        subtitle: ShellLanguage.pick("Пульсирует под бас (Image/GIF)", "Pulses with bass (Image/GIF)")
                        ThemeCreatorSwitchRow {
                            visible: visualizerCard.filled
                            label: ShellLanguage.pick("Пульсация от баса", "Bass pulse reaction")
                            checked: creatorState.visualizerImagePulse
                            tint: dialog.accent
                            onToggled: (v) => creatorState.visualizerImagePulse = v
                        }
                    }
                    ThemeCreatorSlotCard {
                        id: cursorCard
                        objectName: "slot_cursor"
                        creator: creatorState
                        slot: ThemeCreatorState.Cursor
                        iconName: "cursor"
                        title: ShellLanguage.pick("Курсор мыши", "Mouse Cursor")
                        subtitle: ShellLanguage.pick("Файл курсора (.cur, .png, .ico)", "Cursor file (.cur, .png, .ico)")
                        SettingsLabeledSlider {
                            visible: cursorCard.filled
                            label: ShellLanguage.pick("Размер курсора", "Cursor Size")
                            from: 16; to: 48
                            value: creatorState.cursorSize
                            valueDisplay: creatorState.cursorSize.toFixed(1)
                            onMoved: (v) => creatorState.cursorSize = v
                        }
                    }
                    ThemeCreatorSlotCard {
                        objectName: "slot_particles"
                        creator: creatorState
                        slot: ThemeCreatorState.Particles
                        iconName: "sparkles"
                        title: ShellLanguage.pick("Кастомные партиклы", "Custom Particles")
                        subtitle: ShellLanguage.pick("Частицы из картинки или GIF", "Particles from image or GIF")
                        SettingsLabeledSlider {
                            label: ShellLanguage.pick("Размер частиц", "Particle Size")
                            from: 8; to: 64
                            value: creatorState.customParticleSize
                            valueDisplay: creatorState.customParticleSize.toFixed(1)
                            onMoved: (v) => creatorState.customParticleSize = v
                        }
                        ThemeCreatorChipGroup {
                            label: ShellLanguage.pick("Тип поведения частиц:", "Particle physics type:")
                            accent: dialog.accent
                            current: creatorState.customParticleType
                            options: [
                                { value: "fall", label: ShellLanguage.pick("Падение", "Fall") },
                                { value: "float", label: ShellLanguage.pick("Левитация", "Float") },
                                { value: "rise", label: ShellLanguage.pick("Всплытие", "Rise") },
                                { value: "orbit", label: ShellLanguage.pick("Вихрь", "Orbit") },
                                { value: "burst", label: ShellLanguage.pick("Фейерверк", "Burst") }
                            ]
                            onChosen: (v) => creatorState.customParticleType = v
                        }
                    }
                    ThemeCreatorSlotCard {
                        objectName: "slot_font"
                        creator: creatorState
                        slot: ThemeCreatorState.Font
                        iconName: "type"
                        title: ShellLanguage.pick("Кастомный шрифт", "Custom Font")
                        subtitle: ShellLanguage.pick("Файл шрифта (.ttf, .otf)", "Font file (.ttf, .otf)")
                        ThemeCreatorChipGroup {
                            label: ShellLanguage.pick("Область применения шрифта:", "Font scope:")
                            accent: dialog.accent
                            current: creatorState.customFontScope
                            options: [
                                { value: "all", label: ShellLanguage.pick("Для всего", "All") },
                                { value: "headings", label: ShellLanguage.pick("Заголовки", "Headings") },
                                { value: "mono", label: ShellLanguage.pick("Таймкоды", "Timestamps") },
                                { value: "lyrics", label: ShellLanguage.pick("Тексты песен", "Lyrics") },
                                { value: "ui", label: ShellLanguage.pick("Интерфейс", "UI") }
                            ]
                            onChosen: (v) => creatorState.customFontScope = v
                        }
                    }
                    ThemeCreatorColorCard {
                        objectName: "accentCard"
                        creator: creatorState
                        buttonCard: false
                        title: ShellLanguage.pick("Цветовой акцент", "Color Accent")
                    }
                    ThemeCreatorColorCard {
                        objectName: "buttonColorCard"
                        creator: creatorState
                        buttonCard: true
                        title: ShellLanguage.pick("Цвет кнопок", "Button Color")
                    }
                }
            }
        }

        Rectangle {
            id: libraryDivider
            anchors.top: topDivider.bottom
            anchors.bottom: parent.bottom
            anchors.right: library.left
            width: 1
            color: Qt.rgba(1, 1, 1, 0.07)
        }

        ThemeCreatorLibrary {
            id: library
            objectName: "assetLibrary"
            anchors.top: topDivider.bottom
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: 320
            creator: creatorState
            dragTile: creatorDragTile
        }

        ThemeCreatorDragTile {
            id: creatorDragTile
            creator: creatorState
        }
    }
}

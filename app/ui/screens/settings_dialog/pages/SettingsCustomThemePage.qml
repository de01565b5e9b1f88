import QtQuick
import QtQuick.Controls
import Sorvane

// The custom theme page: the theme studio (tabs, presets and backdrop library, two quick sliders),
// the package buttons, the theme colours, the media and effect groups and the save-to-presets
// group. It stores nothing: each control reaches the theme, backdrop or custom theme service.
Column {
    id: page
    objectName: "settingsCustomThemePage"
    property var dialog
    property var host
    readonly property alias controller: ctl
    readonly property color accent: ctl.accent
    spacing: 0

    // The language read here, so every text binding follows a switch while the page is shown.
    function say(text, ok, ms) { if (page.host) page.host.showMessage(text, ok, ms); }
    // A closing popup leaves the keyboard with the window's root; the settings window takes it back
    // so Escape still closes it.
    function returnFocus() { Qt.callLater(() => { if (page.host) page.host.forceActiveFocus(); }); }
    function confirmDelete(id, name) {
        confirmDialog.themeId = id;
        confirmDialog.themeName = name;
        confirmDialog.open();
    }

    CustomThemePageController {
        id: ctl
        onMessage: (text, ok, ms) => page.say(text, ok, ms)
        onImportDialogCloseRequested: importDialog.close()
        // The tab and the typed name belong to the window: they outlive the page.
        onStudioTabChanged: if (page.host) page.host.studioTab = studioTab
        onThemeNameChanged: if (page.host) page.host.themeName = themeName
    }
    onHostChanged: if (host) { ctl.studioTab = host.studioTab; ctl.themeName = host.themeName; }

    // ---- small pieces of this page
    component Chip: Rectangle {
        id: chip
        property string label
        property string icon
        property bool selected: false
        signal tapped()
        height: 32
        width: chipRow.implicitWidth + 24
        radius: 16
        color: selected ? Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.22) : Qt.rgba(1, 1, 1, 0.05)
        border.width: selected ? 1.5 : 1
        border.color: selected ? "white" : Qt.rgba(1, 1, 1, 0.1)
        Behavior on color { ColorAnimation { duration: 150 } }
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            SettingsIcon { visible: chip.icon !== "" || chip.selected; name: chip.selected ? "check" : chip.icon; size: 14; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                color: chip.selected ? "white" : Qt.rgba(1, 1, 1, 0.78)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                font.weight: chip.selected ? Font.DemiBold : Font.Normal
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: chip.tapped() }
    }
    component PathLine: Rectangle {
        id: line
        property string text
        property string icon: "image"
        property string actionText
        property string clearTip
        property bool clearable: false
        property string baseName
        signal act()
        signal clear()
        width: parent ? parent.width : 0
        height: 40
        radius: 9
        color: Qt.rgba(1, 1, 1, 0.03)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.07)
        SettingsIcon { id: lineIcon; x: 12; anchors.verticalCenter: parent.verticalCenter; name: line.icon; size: 16; color: Qt.rgba(1, 1, 1, 0.6) }
        Text {
            objectName: line.baseName + "Path"
            anchors.left: lineIcon.right
            anchors.leftMargin: 10
            anchors.right: actions.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideMiddle
            text: line.text
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            ShellIconButton {
                objectName: line.baseName + "Clear"
                visible: line.clearable
                icon: "close"
                iconFolder: "qrc:/sorvane/icons/settings/"
                size: 28
                iconSize: 14
                tooltip: line.clearTip
                onClicked: line.clear()
            }
            ShellTextButton {
                objectName: line.baseName + "Choose"
                kind: "text"
                height: 28
                text: line.actionText
                textColor: page.accent
                onClicked: line.act()
            }
        }
    }
    component StudioSlider: Column {
        id: ss
        property string title
        property string caption
        property string valueText
        property real value
        signal moved(real value)
        width: parent ? parent.width : 0
        spacing: 4
        Item {
            width: parent.width
            height: ssHead.implicitHeight
            Column {
                id: ssHead
                width: parent.width - ssValue.width - 12
                spacing: 2
                Text { text: ss.title; color: "white"; font.family: ShellAppearance.fontFamily; font.pixelSize: 13; font.weight: Font.Bold }
                Text { width: parent.width; wrapMode: Text.WordWrap; text: ss.caption; color: Qt.rgba(1, 1, 1, 0.5); font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
            }
            Text {
                id: ssValue
                objectName: ss.objectName + "Value"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: ss.valueText
                color: page.accent
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
        Slider {
            id: ssSlider
            objectName: ss.objectName + "Slider"
            width: parent.width
            height: 22
            from: 0
            to: 1
            value: Math.max(0, Math.min(1, ss.value))
            onMoved: ss.moved(value)
            background: Rectangle {
                x: ssSlider.leftPadding
                y: ssSlider.topPadding + ssSlider.availableHeight / 2 - height / 2
                width: ssSlider.availableWidth
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.12)
                Rectangle { width: ssSlider.visualPosition * parent.width; height: parent.height; radius: 2; color: page.accent }
            }
            handle: Rectangle {
                x: ssSlider.leftPadding + ssSlider.visualPosition * (ssSlider.availableWidth - width)
                y: ssSlider.topPadding + ssSlider.availableHeight / 2 - height / 2
                width: 14
                height: 14
                radius: 7
                color: page.accent
            }
        }
    }
    component Tile: Rectangle {
        id: tile
        property bool highlighted: false
        property string title
        signal tapped()
        default property alias overlay: tileBody.data
        property alias actions: tileActions.data
        width: studioGrid.tileSize
        height: studioGrid.tileSize
        radius: 16
        color: "#141418"
        clip: true
        border.width: highlighted ? 2.5 : 1
        border.color: highlighted ? page.accent : Qt.rgba(1, 1, 1, 0.1)
        Behavior on border.width { NumberAnimation { duration: 200 } }
        Rectangle {
            visible: tile.highlighted
            anchors.fill: parent
            anchors.margins: -6
            z: -1
            radius: 22
            color: "transparent"
            border.width: 6
            border.color: Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.35)
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: tile.tapped() }
        Item { id: tileBody; anchors.fill: parent; anchors.margins: tile.border.width }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: tile.border.width
            height: 40
            radius: 14
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.45; color: Qt.rgba(0, 0, 0, 0.5) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.9) }
            }
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: tileActions.left
                anchors.rightMargin: 4
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 9
                text: tile.title
                elide: Text.ElideRight
                color: "white"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 11
                font.weight: Font.Bold
            }
            Row { id: tileActions; anchors.right: parent.right; anchors.rightMargin: 4; anchors.bottom: parent.bottom; anchors.bottomMargin: 4; spacing: 0 }
        }
    }
    component TileAction: ShellIconButton {
        iconFolder: "qrc:/sorvane/icons/settings/"
        size: 26
        iconSize: 14
        iconColor: Qt.rgba(1, 1, 1, 0.7)
    }

    // ---- 1. studio header
    Item {
        width: parent.width
        height: 48
        Rectangle {
            id: pills
            anchors.verticalCenter: parent.verticalCenter
            width: pillRow.implicitWidth + 8
            height: 36
            radius: 18
            color: "#17171B"
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 2
                Repeater {
                    model: [ShellLanguage.pick("Библиотека", "Library"), ShellLanguage.pick("Пресеты", "Presets")]
                    Rectangle {
                        objectName: "studioTab_" + index
                        readonly property bool selected: ctl.studioTab === index
                        width: pillText.implicitWidth + 28
                        height: 28
                        radius: 14
                        color: selected ? "#2C2C32" : "transparent"
                        Behavior on color { ColorAnimation { duration: 180 } }
                        Text {
                            id: pillText
                            anchors.centerIn: parent
                            text: modelData
                            color: parent.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 12
                            font.weight: parent.selected ? Font.Bold : Font.Normal
                        }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.studioTab = index }
                    }
                }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            ShellIconButton {
                objectName: "studioCreator"
                icon: "brush"; iconFolder: "qrc:/sorvane/icons/settings/"
                tooltip: ShellLanguage.pick("Конструктор тем", "Theme Creator")
                onClicked: ctl.openCreator()
            }
            ShellIconButton {
                objectName: "studioWorkshop"
                icon: "globe"; iconFolder: "qrc:/sorvane/icons/settings/"
                tooltip: ShellLanguage.pick("Мастерская Sorvane Workshop", "Sorvane Workshop")
                onClicked: ctl.openWorkshop()
            }
            ShellIconButton {
                objectName: "studioPlus"
                label: "+"
                tooltip: ctl.studioTab === 1 ? ShellLanguage.pick("Сохранить пресет", "Save preset") : ShellLanguage.pick("Добавить фон", "Add background")
                onClicked: ctl.studioTab === 1 ? savePresetDialog.begin() : ctl.requestAddBackground()
            }
        }
    }

    // ---- 2. studio grid
    Item { width: 1; height: 8 }
    Flow {
        id: studioGrid
        objectName: ctl.studioTab === 1 ? "studioPresetsGrid" : "studioLibraryGrid"
        readonly property real tileSize: Math.floor((width - 36) / 4)
        visible: ctl.studioTab === 1 || ctl.library.length > 0
        width: parent.width
        spacing: 12
        Repeater {
            model: ctl.studioTab === 1 ? ctl.presets : []
            Tile {
                objectName: "presetTile_" + modelData.id
                title: modelData.name
                highlighted: modelData.active
                onTapped: ctl.requestApplyPreset(modelData.id)
                Image {
                    visible: modelData.preview !== "" && !modelData.previewGif
                    anchors.fill: parent
                    source: visible ? modelData.preview : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 256
                }
                Loader {
                    active: modelData.previewGif
                    anchors.fill: parent
                    sourceComponent: GifFramePlayer { path: modelData.previewPath; fit: "cover" }
                }
                Item {
                    visible: modelData.preview === ""
                    anchors.fill: parent
                    clip: true
                    // Top left to bottom right: a horizontal gradient turned by 45 degrees over a square
                    // large enough to cover the tile.
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width * 1.42
                        height: width
                        rotation: 45
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.15; color: modelData.background }
                            GradientStop { position: 0.5; color: modelData.middle }
                            GradientStop { position: 0.85; color: modelData.secondary }
                        }
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: -8
                        width: 32; height: 32; radius: 16
                        color: Qt.rgba(modelData.primary.r, modelData.primary.g, modelData.primary.b, 0.25)
                        border.width: 2
                        border.color: modelData.primary
                        SettingsIcon { anchors.centerIn: parent; size: 16; color: modelData.primary; name: modelData.particles ? "sparkles" : "palette" }
                    }
                }
                actions: [
                    TileAction {
                        objectName: "presetExport_" + modelData.id
                        icon: "open_external"
                        tooltip: ShellLanguage.pick("Экспорт .sorvth", "Export .sorvth")
                        onClicked: ctl.requestExportPreset(modelData.id)
                    },
                    TileAction {
                        objectName: "presetDelete_" + modelData.id
                        visible: !modelData.builtIn
                        icon: "trash"
                        tooltip: ShellLanguage.pick("Удалить", "Delete")
                        onClicked: page.confirmDelete(modelData.id, modelData.name)
                    }
                ]
            }
        }
        Repeater {
            model: ctl.studioTab === 0 ? ctl.library : []
            Tile {
                objectName: "libraryTile_" + index
                title: modelData.name
                highlighted: modelData.current
                onTapped: ctl.requestUseBackground(modelData.path)
                Loader {
                    active: modelData.kind === "gif"
                    anchors.fill: parent
                    sourceComponent: GifFramePlayer { path: modelData.path; fit: "cover" }
                }
                Rectangle {
                    visible: modelData.kind === "video"
                    anchors.fill: parent
                    color: "#121216"
                    SettingsIcon { anchors.centerIn: parent; anchors.verticalCenterOffset: -8; name: "video_collection"; size: 34; color: Qt.rgba(1, 1, 1, 0.5) }
                }
                Image {
                    id: still
                    objectName: "libraryStill"
                    visible: modelData.kind === "image" && status !== Image.Error
                    anchors.fill: parent
                    source: modelData.kind === "image" ? modelData.url : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 256
                }
                Rectangle {
                    objectName: "libraryBroken"
                    visible: modelData.kind === "image" && still.status === Image.Error
                    anchors.fill: parent
                    color: "#141418"
                    SettingsIcon { anchors.centerIn: parent; anchors.verticalCenterOffset: -8; name: "close"; size: 28; color: Qt.rgba(1, 1, 1, 0.35) }
                }
                actions: [
                    TileAction {
                        objectName: "libraryApply_" + index
                        icon: "check_circle"
                        iconColor: modelData.current ? page.accent : Qt.rgba(1, 1, 1, 0.7)
                        tooltip: ShellLanguage.pick("Применить", "Apply")
                        onClicked: ctl.requestUseBackground(modelData.path)
                    },
                    TileAction {
                        objectName: "libraryDelete_" + index
                        icon: "trash"
                        tooltip: ShellLanguage.pick("Удалить", "Delete")
                        onClicked: ctl.requestRemoveBackground(modelData.path)
                    }
                ]
            }
        }
    }
    Rectangle {
        objectName: "libraryEmpty"
        visible: ctl.studioTab === 0 && ctl.library.length === 0
        width: parent.width
        height: visible ? emptyColumn.implicitHeight + 40 : 0
        radius: 16
        color: Qt.rgba(1, 1, 1, 0.03)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.07)
        Column {
            id: emptyColumn
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 10
            SettingsIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "image"; size: 40; color: Qt.rgba(1, 1, 1, 0.4) }
            Text {
                width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap
                text: "Ваша библиотека фонов пуста"
                color: "white"; font.family: ShellAppearance.fontFamily; font.pixelSize: 14; font.weight: Font.Bold
            }
            Text {
                width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap
                text: "Добавьте свои фото, GIF-анимации или видео, либо загрузите темы из Мастерской"
                color: Qt.rgba(1, 1, 1, 0.55); font.family: ShellAppearance.fontFamily; font.pixelSize: 12
            }
            Flow {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, emptyButtons.implicitWidth)
                spacing: 8
                Row {
                    id: emptyButtons
                    spacing: 8
                    ShellTextButton {
                        objectName: "libraryAdd"
                        text: "Добавить фон"; leadingIcon: "settings/image"
                        fill: ctl.buttonFill
                        fillText: ctl.buttonFillLight ? "#000000" : "#ffffff"
                        onClicked: ctl.requestAddBackground()
                    }
                    ShellTextButton { objectName: "libraryCreator"; kind: "outlined"; text: "Конструктор тем"; textColor: page.accent; onClicked: ctl.openCreator() }
                    ShellTextButton { objectName: "libraryWorkshop"; kind: "outlined"; text: "Открыть мастерскую"; textColor: page.accent; onClicked: ctl.openWorkshop() }
                }
            }
        }
    }

    // ---- 3. studio sliders
    Item { width: 1; height: 16 }
    Column {
        width: parent.width
        spacing: 14
        StudioSlider {
            objectName: "studioDim"
            title: ShellLanguage.pick("Затемнение", "Dimming")
            caption: ShellLanguage.pick("Регулировка затемнения фона подложкой", "Adjust background underlay dimming")
            valueText: Math.trunc(ctl.dim * 100) + "%"
            value: ctl.dim
            onMoved: (v) => ctl.setDim(v)
        }
        StudioSlider {
            objectName: "studioOpacity"
            title: ShellLanguage.pick("Плотность фона (непрозрачность)", "Background Opacity")
            caption: ShellLanguage.pick("Больше % — плотнее и непрозрачнее. Меньше % — прозрачнее.", "Higher % — denser and more opaque. Lower % — more transparent.")
            valueText: Math.trunc(ctl.backgroundOpacity * 100) + "%"
            value: ctl.backgroundOpacity
            onMoved: (v) => ctl.setBackgroundOpacity(v)
        }
    }

    // ---- 4. package buttons
    Item { width: 1; height: 14 }
    Flow {
        width: parent.width
        spacing: 8
        ShellTextButton { objectName: "importThemeButton"; kind: "outlined"; height: 32; leadingIcon: "settings/folder_open"; text: ShellLanguage.pick("Импорт темы", "Import theme"); onClicked: importDialog.begin() }
        ShellTextButton { objectName: "exportThemeButton"; kind: "outlined"; height: 32; leadingIcon: "settings/open_external"; text: ShellLanguage.pick("Экспорт .sorvth", "Export .sorvth"); onClicked: ctl.requestExportLive() }
        ShellTextButton { objectName: "jsonThemeButton"; kind: "outlined"; height: 32; leadingIcon: "settings/copy"; text: ShellLanguage.pick("Код JSON", "JSON Code"); onClicked: jsonDialog.begin() }
    }

    // ---- 5. theme colours
    SettingsGroup {
        title: ShellLanguage.pick("Цвета темы", "Theme Colors")
        description: ShellLanguage.pick("Основной акцент интерфейса и подсветка", "Primary accent and interface highlights")
        Column {
            width: parent.width
            spacing: 10
            SettingsSectionTitle { title: ShellLanguage.pick("Основной акцент (Primary)", "Primary Accent") }
            SettingsSwatches { swatches: ctl.accentSwatches; swatchPrefix: "accentSwatch_"; onPicked: (i) => ctl.requestPickAccent(i) }
            SettingsSectionTitle { title: ShellLanguage.pick("Цвет кнопок (Buttons)", "Button Color") }
            Flow {
                width: parent.width
                spacing: 8
                Chip {
                    objectName: "customMatchTheme"
                    label: ShellLanguage.pick("Как в теме", "Match theme")
                    selected: ctl.matchTheme
                    onTapped: ctl.requestMatchTheme()
                }
                SettingsSwatches {
                    width: parent.width - 120
                    swatches: ctl.buttonSwatches; swatchPrefix: "customButtonSwatch_"; onPicked: (i) => ctl.requestPickButton(i)
                }
            }
            Rectangle {
                objectName: "sampleButton"
                width: sampleRow.implicitWidth + 28
                height: 36
                radius: 18
                color: ctl.sampleColor
                Row {
                    id: sampleRow
                    anchors.centerIn: parent
                    spacing: 6
                    SettingsIcon { name: "play"; size: 14; color: ctl.sampleLight ? "black" : "white"; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: ShellLanguage.pick("Пример кнопки", "Sample button"); color: ctl.sampleLight ? "black" : "white"; font.family: ShellAppearance.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }
    }

    // ---- 6. backdrop
    SettingsGroup {
        title: ShellLanguage.pick("Фон и скорость воспроизведения GIF", "Background & GIF Playback Speed")
        description: ShellLanguage.pick("Фон из фото, анимированного GIF или видео со слайдером скорости", "Background photo, animated GIF or video with granular playback speed control")
        Column {
            width: parent.width
            spacing: 8
            PathLine {
                baseName: "ctBackdrop"
                text: ctl.imagePath !== "" ? ctl.imagePath : ShellLanguage.pick("Фон не выбран (используется сплошной цвет)", "No background chosen (solid color)")
                actionText: ShellLanguage.pick("Выбрать файл", "Choose File")
                clearTip: ShellLanguage.pick("Очистить фон", "Clear background")
                clearable: ctl.imagePath !== ""
                onAct: ctl.requestChooseBackdrop()
                onClear: ctl.requestClearBackdrop()
            }
            Rectangle {
                objectName: "ctBackdropPreview"
                visible: ctl.imagePath !== ""
                width: parent.width
                height: visible ? 90 : 0
                radius: 10
                clip: true
                color: "#121216"
                Loader {
                    active: ctl.imageIsGif
                    anchors.fill: parent
                    sourceComponent: GifFramePlayer { path: ctl.imagePath; fit: "cover"; playbackSpeed: ctl.backgroundSpeed }
                }
                Row {
                    visible: ctl.imageIsVideo
                    anchors.centerIn: parent
                    spacing: 8
                    SettingsIcon { name: "video_collection"; size: 18; color: Qt.rgba(1, 1, 1, 0.7); anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "ctBackdropVideoName"
                        text: ShellLanguage.pick("Видеофон: ", "Video background: ") + ctl.imagePath.substring(ctl.imagePath.lastIndexOf("/") + 1)
                        color: Qt.rgba(1, 1, 1, 0.75); font.family: ShellAppearance.fontFamily; font.pixelSize: 12
                    }
                }
                Image {
                    visible: !ctl.imageIsGif && !ctl.imageIsVideo
                    anchors.fill: parent
                    source: visible ? ctl.imageUrl : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 640
                }
            }
            SettingsToggleRow {
                objectName: "ctBackdropFreeze"
                visible: ctl.imagePath !== "" && (ctl.imageIsGif || ctl.imageIsVideo)
                height: visible ? implicitHeight : 0
                title: ShellLanguage.pick("Заморозить анимацию на одном кадре", "Freeze animation on single frame")
                subtitle: ShellLanguage.pick("Останавливает анимацию для использования как статичной картинки", "Pauses the GIF / video on current frame to use as static image")
                value: ctl.paused
                onChanged: (v) => ctl.setPaused(v)
            }
            SettingsLabeledSlider {
                objectName: "ctBackdropSpeed"
                visible: ctl.imagePath !== ""
                height: visible ? implicitHeight : 0
                label: ctl.backgroundSpeedLabel
                from: 0.25; to: 2.5
                value: ctl.backgroundSpeed
                valueDisplay: ctl.backgroundSpeed.toFixed(2) + "x"
                onMoved: (v) => ctl.setBackgroundSpeed(v)
            }
            SettingsLabeledSlider {
                objectName: "ctBackdropBlur"
                visible: ctl.imagePath !== ""
                height: visible ? implicitHeight : 0
                label: ShellLanguage.pick("Размытие фона (Blur)", "Background Blur")
                from: 0; to: 60
                value: ctl.blur
                valueDisplay: Math.trunc(ctl.blur) + " px"
                onMoved: (v) => ctl.setBlur(v)
            }
            SettingsLabeledSlider {
                objectName: "ctBackdropDim"
                visible: ctl.imagePath !== ""
                height: visible ? implicitHeight : 0
                label: ShellLanguage.pick("Затемнение фона: ", "Background dimming: ") + Math.trunc(ctl.dim * 100) + "%"
                from: 0; to: 0.9
                value: ctl.dim
                valueDisplay: Math.trunc(ctl.dim * 100) + "%"
                onMoved: (v) => ctl.setDim(v)
            }
        }
    }

    // ---- 7. particles
    SettingsGroup {
        title: ShellLanguage.pick("Эффекты частиц поверх всего", "Particle Overlays")
        description: ShellLanguage.pick("Атмосферный дождь, снег, звёзды или матрица поверх приложения", "Atmospheric rain, snow, stars or digital matrix on top of the UI")
        Column {
            width: parent.width
            spacing: 8
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: ctl.particleChips
                    Chip {
                        objectName: "particleChip_" + modelData.id
                        label: modelData.label; icon: modelData.icon; selected: modelData.selected
                        onTapped: if (!selected) ctl.setParticleEffect(modelData.id)
                    }
                }
            }
            SettingsLabeledSlider {
                objectName: "particleDensity"
                visible: ctl.particleEffect !== "none"
                height: visible ? implicitHeight : 0
                label: ShellLanguage.pick("Количество / плотность частиц: ", "Particle count / density: ") + ctl.particleDensity
                from: 20; to: 240
                value: ctl.particleDensity
                valueDisplay: "" + ctl.particleDensity
                onMoved: (v) => ctl.setParticleDensity(v)
            }
            SettingsLabeledSlider {
                objectName: "particleSpeed"
                visible: ctl.particleEffect !== "none"
                height: visible ? implicitHeight : 0
                label: ShellLanguage.pick("Скорость падения частиц: ", "Particle speed: ") + ctl.particleSpeed.toFixed(1) + "x"
                from: 0.3; to: 3
                value: ctl.particleSpeed
                valueDisplay: ctl.particleSpeed.toFixed(1) + "x"
                onMoved: (v) => ctl.setParticleSpeed(v)
            }
            SettingsToggleRow {
                objectName: "particleOverlayRow"
                visible: ctl.particleEffect !== "none"
                height: visible ? implicitHeight : 0
                tint: page.accent
                title: ShellLanguage.pick("Поверх всех окон и панелей", "Render over all UI panels")
                subtitle: ShellLanguage.pick("Частицы падают поверх всех карточек, списков и элементов управления", "Particles float above cards, tracklists and controls")
                value: ctl.particleOverlayAll
                onChanged: (v) => ctl.setParticleOverlayAll(v)
            }
        }
    }

    // ---- 8. cursor
    SettingsGroup {
        title: ShellLanguage.pick("Кастомный курсор мыши", "Custom Mouse Cursor")
        description: ShellLanguage.pick("Поддержка файлов Windows (.cur с точкой нажатия) и картинок (.png, .ico)", "Support for Windows cursors (.cur with hot-spots) and custom images (.png, .ico)")
        Column {
            width: parent.width
            spacing: 8
            PathLine {
                baseName: "cursor"
                icon: "desktop"
                text: ctl.cursorPath !== "" ? ctl.cursorPath : ShellLanguage.pick("Системный курсор OS", "System OS Cursor")
                actionText: ShellLanguage.pick("Выбрать .cur / .png", "Choose .cur / .png")
                clearTip: ShellLanguage.pick("Сбросить на системный курсор", "Reset to system cursor")
                clearable: ctl.cursorPath !== ""
                onAct: ctl.requestChooseCursor()
                onClear: ctl.requestResetCursor()
            }
            SettingsLabeledSlider {
                objectName: "cursorSize"
                visible: ctl.cursorPath !== ""
                height: visible ? implicitHeight : 0
                label: ShellLanguage.pick("Размер курсора: ", "Cursor size: ") + Math.trunc(ctl.cursorSize) + " px"
                from: 16; to: 48
                value: ctl.cursorSize
                valueDisplay: Math.trunc(ctl.cursorSize) + " px"
                onMoved: (v) => ctl.setCursorSize(v)
            }
        }
    }

    // ---- 9. covers
    SettingsGroup {
        title: ShellLanguage.pick("Кастомные обложки треков и GIF", "Custom Track Covers & GIF")
        description: ShellLanguage.pick("Замена обложек треков своей картинкой или анимированным GIF с контролем скорости", "Replace track covers with your own image or animated GIF with speed control")
        Column {
            width: parent.width
            spacing: 8
            PathLine {
                baseName: "cover"
                text: ctl.coverPath !== "" ? ctl.coverPath : ShellLanguage.pick("Обложки по умолчанию из каталогов", "Default covers from catalogs")
                actionText: ShellLanguage.pick("Выбрать обложку", "Choose cover")
                clearTip: ShellLanguage.pick("Очистить кастомную обложку", "Clear custom cover")
                clearable: ctl.coverPath !== ""
                onAct: ctl.requestChooseCover()
                onClear: ctl.requestClearCover()
            }
            Row {
                visible: ctl.coverPath !== ""
                height: visible ? 72 : 0
                width: parent.width
                spacing: 12
                Rectangle {
                    width: 72; height: 72; radius: 10; clip: true; color: "#121216"
                    readonly property bool gif: ctl.coverPath.toLowerCase().endsWith(".gif")
                    Loader {
                        active: parent.gif
                        anchors.fill: parent
                        sourceComponent: GifFramePlayer { objectName: "coverGifPreview"; path: ctl.coverPath; fit: "cover"; playbackSpeed: ctl.coverSpeed }
                    }
                    Image { visible: !parent.gif; anchors.fill: parent; source: visible ? ctl.coverUrl : ""; fillMode: Image.PreserveAspectCrop; sourceSize.width: 144 }
                }
                SettingsToggleRow {
                    objectName: "coverOverrideRow"
                    width: parent.width - 84
                    anchors.verticalCenter: parent.verticalCenter
                    title: ShellLanguage.pick("Заменять все обложки", "Override all covers")
                    subtitle: ctl.coverOverrideAll ? ShellLanguage.pick("Кастомная обложка/GIF отображается на ВСЕХ треках", "Custom cover/GIF is shown on ALL tracks")
                                                   : ShellLanguage.pick("Отображается только у треков без собственной обложки", "Shown only on tracks without cover art")
                    value: ctl.coverOverrideAll
                    onChanged: (v) => ctl.setCoverOverrideAll(v)
                }
            }
            SettingsLabeledSlider {
                objectName: "coverSpeed"
                visible: ctl.coverPath.toLowerCase().endsWith(".gif")
                height: visible ? implicitHeight : 0
                label: ctl.coverSpeedText
                from: 0.25; to: 2.5
                value: ctl.coverSpeed
                valueDisplay: ctl.coverSpeed.toFixed(2) + "x"
                onMoved: (v) => ctl.setCoverSpeed(v)
            }
        }
    }

    // ---- 10. visualiser
    SettingsGroup {
        title: ShellLanguage.pick("Визуализатор звука в плеере", "Player Audio Visualizer")
        description: ShellLanguage.pick("Реагирует на воспроизведение в реальном времени или отображает кастомную картинку/GIF", "Reacts to real-time playback or displays a custom image / animated GIF")
        Column {
            width: parent.width
            spacing: 10
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: ctl.visualizerChips
                    Chip {
                        objectName: "visChip_" + modelData.id
                        label: modelData.label; icon: modelData.icon; selected: modelData.selected
                        onTapped: if (!selected) ctl.setVisualizerStyle(modelData.id)
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: visBox.implicitHeight + 24
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.03)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.07)
                Column {
                    id: visBox
                    x: 12; y: 12
                    width: parent.width - 24
                    spacing: 8
                    Item {
                        width: parent.width
                        height: Math.max(visText.implicitHeight, 28)
                        Column {
                            id: visText
                            width: parent.width - 40
                            spacing: 2
                            Text { width: parent.width; wrapMode: Text.WordWrap; text: ShellLanguage.pick("Кастомная картинка/GIF вместо визуализатора:", "Custom image/GIF visualizer replacement:"); color: Qt.rgba(1, 1, 1, 0.8); font.family: ShellAppearance.fontFamily; font.pixelSize: 12 }
                            Text {
                                objectName: "visImageName"
                                width: parent.width; elide: Text.ElideMiddle
                                text: ctl.visualizerImage !== "" ? ctl.visualizerImage.substring(ctl.visualizerImage.lastIndexOf("/") + 1)
                                                                 : ShellLanguage.pick("Не выбрано (используется процедурный эквалайзер)", "None selected (using procedural equalizer)")
                                color: Qt.rgba(1, 1, 1, 0.5); font.family: ShellAppearance.fontFamily; font.pixelSize: 11
                            }
                        }
                        ShellIconButton {
                            objectName: "visImageReset"
                            visible: ctl.visualizerImage !== ""
                            anchors.right: parent.right
                            icon: "close"; iconFolder: "qrc:/sorvane/icons/settings/"; size: 28; iconSize: 14
                            tooltip: ShellLanguage.pick("Сбросить картинку", "Reset image")
                            onClicked: ctl.clearVisualizerImage()
                        }
                    }
                    ShellTextButton {
                        objectName: "visImageChoose"
                        kind: "outlined"; height: 32
                        text: ctl.visualizerImage === "" ? ShellLanguage.pick("Выбрать GIF/фото...", "Choose GIF/photo...") : ShellLanguage.pick("Заменить...", "Replace...")
                        onClicked: ctl.requestChooseVisualizerImage()
                    }
                    SettingsToggleRow {
                        objectName: "visPulseRow"
                        visible: ctl.visualizerImage !== ""
                        height: visible ? implicitHeight : 0
                        tint: page.accent
                        title: ShellLanguage.pick("Пульсация в такт музыки", "Pulse to music rhythm")
                        subtitle: ShellLanguage.pick("Картинка мягко пружинит в такт баса при воспроизведении", "Image softly springs to bass beats during playback")
                        value: ctl.visualizerPulse
                        onChanged: (v) => ctl.setVisualizerPulse(v)
                    }
                }
            }
            Text { text: ShellLanguage.pick("Предпросмотр:", "Preview:"); color: Qt.rgba(1, 1, 1, 0.6); font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
            AudioVisualizer {
                objectName: "visPreview"
                width: parent.width
                height: 48
                // Bars as wide as the player's, across the whole box.
                barCount: Math.max(16, Math.round(width / 21))
                style: ctl.visualizerStyle
                primaryColor: ctl.accent
                secondaryColor: ctl.secondary
            }
        }
    }

    // ---- 11. save to presets
    SettingsGroup {
        title: ShellLanguage.pick("Сохранение темы в пресеты", "Save Theme to Presets")
        description: ShellLanguage.pick("Сохраните текущую конфигурацию как отдельную тему для быстрого переключения", "Save current configuration as a preset for fast switching")
        Column {
            width: parent.width
            spacing: 8
            Item {
                width: parent.width
                height: 40
                TextField {
                    id: nameField
                    objectName: "themeNameField"
                    width: parent.width - saveButton.width - 10
                    height: 40
                    text: ctl.themeName
                    onTextEdited: ctl.themeName = text
                    placeholderText: ShellLanguage.pick("Например: Кибер Неон 2026", "e.g. Cyber Neon 2026")
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    leftPadding: 12
                    topPadding: 14
                    background: Rectangle { radius: 8; color: "transparent"; border.width: 1; border.color: nameField.activeFocus ? page.accent : Qt.rgba(1, 1, 1, 0.2) }
                    Text {
                        x: 10; y: 2
                        text: ShellLanguage.pick("Название темы", "Theme Name")
                        color: Qt.rgba(1, 1, 1, 0.5); font.family: ShellAppearance.fontFamily; font.pixelSize: 9
                    }
                }
                ShellTextButton {
                    id: saveButton
                    objectName: "saveThemeButton"
                    anchors.right: parent.right
                    height: 40
                    text: ShellLanguage.pick("Сохранить тему", "Save Theme")
                    onClicked: ctl.requestSaveTheme()
                }
            }
            ShellTextButton {
                objectName: "deletePresetButton"
                visible: ctl.canDeletePreset
                kind: "text"
                leadingIcon: "settings/trash"
                textColor: "#FF5A5F"
                text: ShellLanguage.pick("Удалить этот пресет", "Delete this preset")
                onClicked: page.confirmDelete("", ctl.activeName)
            }
        }
    }

    // ---- dialogs
    SignInDialogFrame {
        id: confirmDialog
        objectName: "confirmDeleteDialog"
        onDismissed: page.returnFocus()
        property string themeId
        property string themeName
        title: ShellLanguage.pick("Удалить тему?", "Delete theme?")
        iconSource: "qrc:/sorvane/icons/settings/trash.svg"
        accent: "#FF5A5F"
        Column {
            width: confirmDialog.innerWidth
            spacing: 16
            Text {
                width: parent.width; wrapMode: Text.WordWrap; color: confirmDialog.mutedColor; font.family: ShellAppearance.fontFamily; font.pixelSize: 13
                text: ShellLanguage.pick("Тема «" + confirmDialog.themeName + "» и её файлы будут удалены. Это нельзя отменить.",
                                         "The theme “" + confirmDialog.themeName + "” and its files will be deleted. This cannot be undone.")
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                ShellTextButton { objectName: "confirmDeleteNo"; kind: "outlined"; text: ShellLanguage.pick("Отмена", "Cancel"); onClicked: confirmDialog.close() }
                ShellTextButton {
                    objectName: "confirmDeleteYes"
                    fill: "#E5484D"
                    text: ShellLanguage.pick("Удалить", "Delete")
                    onClicked: {
                        confirmDialog.close();
                        if (confirmDialog.themeId === "") ctl.requestDeleteActivePreset();
                        else ctl.requestDeletePreset(confirmDialog.themeId);
                    }
                }
            }
        }
    }

    SignInDialogFrame {
        id: jsonDialog
        objectName: "jsonExportDialog"
        onDismissed: page.returnFocus()
        property var info: ({ name: "", json: "", hasAssets: false, assetLines: [] })
        function begin() { info = ctl.openJsonExport(); open(); }
        title: "Экспорт темы \"" + info.name + "\""
        iconSource: "qrc:/sorvane/icons/settings/copy.svg"
        accent: page.accent
        maxWidth: 548
        Column {
            width: jsonDialog.innerWidth
            spacing: 12
            Rectangle {
                width: parent.width
                height: infoText.implicitHeight + 20
                radius: 10
                color: Qt.rgba(0.02, 0.71, 0.83, 0.12)
                border.width: 1
                border.color: Qt.rgba(0.02, 0.71, 0.83, 0.35)
                Column {
                    id: infoText
                    x: 10; y: 10
                    width: parent.width - 20
                    spacing: 3
                    Text {
                        objectName: "jsonAssetsInfo"
                        width: parent.width; wrapMode: Text.WordWrap; color: "#BDEFF7"; font.family: ShellAppearance.fontFamily; font.pixelSize: 12
                        text: jsonDialog.info.hasAssets ? "Тема содержит связанные медиа-файлы. Экспорт .sorvth упакует их в переносимый ZIP-архив вместе с theme.json."
                                                        : "В теме используются только встроенные параметры (без внешних файлов)."
                    }
                    Repeater {
                        model: jsonDialog.info.hasAssets ? jsonDialog.info.assetLines : []
                        Text { width: parent.width; elide: Text.ElideRight; text: modelData; color: "#BDEFF7"; font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
                    }
                }
            }
            Text { text: "Скопируйте JSON конфигурации темы:"; color: jsonDialog.mutedColor; font.family: ShellAppearance.fontFamily; font.pixelSize: 12 }
            Rectangle {
                width: parent.width
                height: 130
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.35)
                clip: true
                Flickable {
                    anchors.fill: parent
                    anchors.margins: 8
                    contentHeight: jsonText.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    TextEdit {
                        id: jsonText
                        objectName: "jsonText"
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        text: jsonDialog.info.json
                        color: "#E6E6EA"
                        font.family: "monospace"
                        font.pixelSize: 11
                    }
                }
            }
            Flow {
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: 8
                ShellTextButton { objectName: "jsonToSorvth"; text: "Экспорт в .sorvth"; onClicked: { jsonDialog.close(); ctl.requestExportPending(); } }
                ShellTextButton { objectName: "jsonCopy"; kind: "outlined"; text: "Скопировать JSON"; onClicked: ctl.copyJson(jsonDialog.info.json) }
                ShellTextButton { objectName: "jsonClose"; kind: "outlined"; text: "Закрыть"; onClicked: jsonDialog.close() }
            }
        }
    }

    SignInDialogFrame {
        id: importDialog
        objectName: "importThemeDialog"
        onDismissed: page.returnFocus()
        function begin() { importField.text = ""; open(); }
        title: "Импорт темы"
        iconSource: "qrc:/sorvane/icons/settings/folder_open.svg"
        accent: page.accent
        maxWidth: 548
        Column {
            width: importDialog.innerWidth
            spacing: 12
            Text {
                width: parent.width; wrapMode: Text.WordWrap; color: importDialog.mutedColor; font.family: ShellAppearance.fontFamily; font.pixelSize: 12
                text: "Загрузите пакет темы (.sorvth, .zip, .json) с вложенными ассетами или вставьте код конфигурации JSON вручную:"
            }
            ShellTextButton {
                objectName: "importPickFile"
                width: parent.width
                fill: Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.2)
                fillText: "white"
                text: "Выбрать файл (.sorvth / .zip / .json)"
                onClicked: ctl.requestImportFile()
            }
            Item {
                width: parent.width
                height: 18
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.12) }
                Rectangle {
                    anchors.centerIn: parent
                    width: orText.implicitWidth + 16; height: parent.height
                    color: Qt.rgba(0.07, 0.07, 0.09, 1)
                    Text { id: orText; anchors.centerIn: parent; text: "или вставьте JSON код темы"; color: importDialog.mutedColor; font.family: ShellAppearance.fontFamily; font.pixelSize: 11 }
                }
            }
            ScrollView {
                width: parent.width
                height: 100
                TextArea {
                    id: importField
                    objectName: "importJsonField"
                    placeholderText: "{\"id\": \"...\", \"name\": \"...\", ...}"
                    wrapMode: TextEdit.WrapAnywhere
                    color: "white"
                    font.family: "monospace"
                    font.pixelSize: 11
                    background: Rectangle { radius: 8; color: "transparent"; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.2) }
                }
            }
            Flow {
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: 8
                ShellTextButton { objectName: "importJsonButton"; text: "Импортировать JSON"; onClicked: ctl.requestImportJson(importField.text) }
                ShellTextButton { objectName: "importCancel"; kind: "outlined"; text: "Отмена"; onClicked: importDialog.close() }
            }
        }
    }

    SignInDialogFrame {
        id: savePresetDialog
        objectName: "savePresetDialog"
        onDismissed: page.returnFocus()
        function begin() { presetField.text = "Моя тема"; open(); presetField.forceActiveFocus(); }
        title: "Сохранить тему как пресет"
        iconSource: "qrc:/sorvane/icons/settings/palette.svg"
        accent: page.accent
        Column {
            width: savePresetDialog.innerWidth
            spacing: 12
            Text { text: "Введите название для нового пресета:"; color: savePresetDialog.mutedColor; font.family: ShellAppearance.fontFamily; font.pixelSize: 12 }
            TextField {
                id: presetField
                objectName: "savePresetField"
                width: parent.width
                height: 40
                placeholderText: "Название темы"
                color: "white"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                background: Rectangle { radius: 8; color: Qt.rgba(1, 1, 1, 0.06) }
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                ShellTextButton { objectName: "savePresetCancel"; kind: "outlined"; text: "Отмена"; onClicked: savePresetDialog.close() }
                ShellTextButton {
                    objectName: "savePresetSave"
                    text: "Сохранить"
                    fill: ctl.buttonFill
                    fillText: ctl.buttonFillLight ? "#000000" : "#ffffff"
                    onClicked: { const name = presetField.text.trim(); savePresetDialog.close(); ctl.requestSavePreset(name); }
                }
            }
        }
    }
}

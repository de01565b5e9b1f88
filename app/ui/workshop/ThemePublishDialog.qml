import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// Publishing the user's theme to the workshop: the theme, the screens of the preview and how they are
// shown, the sample track and its moment, the rendered preview, a description and tags. Russian only.
Popup {
    id: dialog
    objectName: "themePublishDialog"
    readonly property alias controller: ctl
    signal publishedTheme()

    function show() {
        ctl.reset();
        description.text = "";
        tags.text = "";
        open();
    }

    ThemePublishController {
        id: ctl
        onPublished: { dialog.publishedTheme(); dialog.close(); }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(640, parent.width - 32) : 640
    height: parent ? Math.min(820, parent.height - 32) : 820
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: ctl.close()
    onOpened: ctl.reset()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle { radius: 24; color: "#121216"; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.08) }

    component Caption: Text {
        color: ShellAppearance.theme.onSurfaceVariant
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }

    contentItem: ColumnLayout {
        spacing: 0
        Text {
            Layout.margins: 20
            text: "Опубликовать тему"
            color: ShellAppearance.theme.onSurface
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: fields.implicitHeight + 20
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: fields
                x: 20
                width: scroller.width - 40
                spacing: 10
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Caption { text: "Тема" }
                        ComboBox {
                            objectName: "publishTheme"
                            Layout.fillWidth: true
                            enabled: !ctl.busy
                            model: ctl.themeNames
                            currentIndex: ctl.themeIndex
                            onActivated: (i) => ctl.selectTheme(i)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Caption { text: "Превью" }
                        TextField { Layout.fillWidth: true; readOnly: true; text: "Выбери несколько экранов ниже" }
                    }
                }
                Caption { text: "Экраны для превью · до 4" }
                Row {
                    spacing: 8
                    Repeater {
                        model: ["Главная", "Поиск", "Медиатека", "Плеер"]
                        ShellTextButton {
                            objectName: "publishPage_" + index
                            minHeight: 32
                            enabled: !ctl.busy
                            kind: ctl.pages.indexOf(index) >= 0 ? "filled" : "outlined"
                            text: modelData
                            onClicked: ctl.togglePage(index)
                        }
                    }
                }
                Caption { text: ctl.gif ? "GIF покажет выбранные экраны по очереди" : "Статичное превью соберёт выбранные экраны в сетку" }
                Column {
                    Layout.fillWidth: true
                    Caption { text: "Песня в плеере" }
                    ComboBox {
                        objectName: "publishTrack"
                        width: parent.width
                        enabled: !ctl.busy
                        model: ctl.trackNames
                        currentIndex: ctl.trackIndex
                        onActivated: (i) => ctl.selectTrack(i)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Caption { text: "Секунда" }
                    Slider {
                        objectName: "publishSecond"
                        Layout.fillWidth: true
                        enabled: !ctl.busy
                        from: 0
                        to: ctl.maxSecond
                        stepSize: ctl.maxSecond / Math.max(1, ctl.secondSteps)
                        value: Math.max(0, Math.min(ctl.maxSecond, ctl.previewSecond))
                        onMoved: ctl.setPreviewSecond(value)
                    }
                    Caption { text: ctl.previewSecond }
                }
                RowLayout {
                    visible: ctl.playerSelected
                    Layout.fillWidth: true
                    Caption { Layout.fillWidth: true; text: "Открыть лирику в плеере" }
                    Switch { enabled: !ctl.busy; checked: ctl.openLyrics; onToggled: ctl.setOpenLyrics(checked) }
                }
                Row {
                    spacing: 8
                    ShellTextButton { objectName: "publishStill"; minHeight: 32; enabled: !ctl.busy; kind: ctl.gif ? "outlined" : "filled"; text: "Скриншот"; onClicked: ctl.setGif(false) }
                    ShellTextButton { objectName: "publishGif"; minHeight: 32; enabled: !ctl.busy; kind: ctl.gif ? "filled" : "outlined"; text: "GIF"; onClicked: ctl.setGif(true) }
                }
                RowLayout {
                    visible: ctl.gif
                    Layout.fillWidth: true
                    Caption { text: "Длина GIF" }
                    Slider {
                        Layout.fillWidth: true
                        enabled: !ctl.busy
                        from: 1; to: 8; stepSize: 1
                        value: ctl.gifSeconds
                        onMoved: ctl.setGifSeconds(value)
                        ToolTip.visible: pressed
                        ToolTip.text: Math.round(value) + " сек"
                    }
                    Caption { text: ctl.gifSeconds + " с" }
                }
                Rectangle {
                    objectName: "publishPreviewBox"
                    Layout.fillWidth: true
                    Layout.preferredHeight: ctl.hasPreview ? 180 : 96
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.05)
                    clip: true
                    Caption {
                        anchors.centerIn: parent
                        visible: !ctl.hasPreview
                        horizontalAlignment: Text.AlignHCenter
                        text: "Превью: " + ctl.pagesSummary + "\n" + ctl.trackTitle
                    }
                    AnimatedImage {
                        anchors.fill: parent
                        visible: ctl.hasPreview
                        source: ctl.previewUrl
                        fillMode: Image.PreserveAspectFit
                        playing: ctl.previewIsGif
                        cache: false
                    }
                }
                Column {
                    visible: ctl.rendering
                    Layout.fillWidth: true
                    spacing: 4
                    ProgressBar { width: parent.width; value: ctl.progress }
                    Caption { objectName: "publishStatus"; text: ctl.statusText }
                }
                ShellTextButton {
                    objectName: "publishRender"
                    kind: "outlined"
                    enabled: !ctl.busy
                    text: ctl.hasPreview ? "Перерендерить" : "Создать превью в фоне"
                    onClicked: ctl.render()
                }
                Caption { text: "Описание" }
                TextArea {
                    id: description
                    objectName: "publishDescription"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 90
                    enabled: !ctl.busy
                    wrapMode: TextEdit.Wrap
                    color: ShellAppearance.theme.onSurface
                    placeholderTextColor: ShellAppearance.theme.onSurfaceVariant
                    background: Rectangle { radius: 10; color: Qt.rgba(1, 1, 1, 0.06); border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.1) }
                    placeholderText: "Подробно расскажи о теме и её настройках"
                    onTextChanged: if (text.length > 5000) text = text.slice(0, 5000)
                }
                Caption { Layout.alignment: Qt.AlignRight; text: description.text.length + "/5000" }
                Caption { text: "Теги" }
                TextField {
                    id: tags
                    objectName: "publishTags"
                    Layout.fillWidth: true
                    enabled: !ctl.busy
                    placeholderText: "minimal, oled, rain"
                }
                Text {
                    objectName: "publishError"
                    Layout.fillWidth: true
                    visible: ctl.error !== ""
                    text: ctl.error
                    wrapMode: Text.WordWrap
                    color: ShellAppearance.theme.error !== undefined ? ShellAppearance.theme.error : "#ff647c"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                }
            }
        }
        RowLayout {
            Layout.margins: 20
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            ShellTextButton { objectName: "publishCancel"; kind: "outlined"; text: "Отмена"; onClicked: dialog.close() }
            ShellTextButton {
                objectName: "publishSubmit"
                enabled: !ctl.busy
                busy: ctl.publishing
                text: ctl.publishing ? "Публикуем…" : "Опубликовать"
                onClicked: ctl.publish(description.text, tags.text)
            }
        }
    }
}

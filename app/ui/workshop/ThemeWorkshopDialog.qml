import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The theme catalogue: the workshop's published themes ("Community") and the themes on this computer
// ("My Themes"), searched, filtered and sorted, with the cards' actions, import and publish. A click
// outside closes it.
Popup {
    id: dialog
    objectName: "themeWorkshopDialog"
    readonly property alias controller: ctl
    readonly property real windowWidth: parent ? parent.width : 1200
    readonly property real windowHeight: parent ? parent.height : 800

    function show() {
        open();
        Qt.callLater(function () { ctl.open(); search.text = ctl.queryText; });
    }

    ThemeWorkshopController {
        id: ctl
        onMessage: (text, failure) => notice.show(text, failure)
        onConfirmRequested: (index, name) => confirm.ask(index, name)
        onPublishRequested: publishDialog.show()
        onDetailsRequested: (index) => details.show(index)
    }

    // The shell's short answers (such as "not built yet") would show under this modal dialog.
    Connections {
        target: NavigationService
        enabled: dialog.opened
        function onNotBuiltAnswered(destination, text) { notice.show(text, false); }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(1000, windowWidth - 24)
    height: Math.max(320, Math.min(780, windowHeight - 64))
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: { ctl.close(); confirm.close(); details.close(); }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle {
        radius: 24
        color: "#121216"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    contentItem: Item {
    // Over the dialog's lower edge, above the cards.
    WorkshopNotice { id: notice }
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 8
            Column {
                Layout.fillWidth: true
                Text {
                    text: ShellLanguage.pick("Темы", "Themes")
                    color: ShellAppearance.theme.onSurface
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 22
                    font.weight: Font.Bold
                }
                Text {
                    text: ShellLanguage.pick("Оформление Sorvane", "Sorvane Styling & Workshop")
                    color: ShellAppearance.theme.onSurfaceVariant
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                }
            }
            Row {
                spacing: 4
                visible: dialog.windowWidth >= 600
                Repeater {
                    model: actions.model
                    ShellIconButton {
                        objectName: "action_" + modelData.key
                        icon: modelData.icon
                        tooltip: modelData.label
                        onClicked: actions.run(modelData.key)
                    }
                }
            }
            ShellIconButton {
                objectName: "actionsMenuButton"
                visible: dialog.windowWidth < 600
                icon: "more_vert"
                tooltip: ShellLanguage.pick("Действия", "Actions")
                onClicked: actionsMenu.popup()
                Menu {
                    id: actionsMenu
                    Repeater {
                        model: actions.model
                        MenuItem { text: modelData.label; onTriggered: actions.run(modelData.key) }
                    }
                }
            }
        }
        QtObject {
            id: actions
            readonly property var model: [
                { key: "create", icon: "plus", label: ShellLanguage.pick("Создать тему", "Create theme") },
                { key: "import", icon: "folder", label: ShellLanguage.pick("Импортировать тему", "Import theme") },
                { key: "publish", icon: "squares", label: ShellLanguage.pick("Опубликовать тему", "Publish theme") },
                { key: "close", icon: "close", label: ShellLanguage.pick("Закрыть", "Close") }
            ]
            function run(key) {
                if (key === "create") ctl.create();
                else if (key === "import") ctl.importTheme();
                else if (key === "publish") ctl.publish();
                else dialog.close();
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }

        Flickable {
            id: scroller
            objectName: "workshopScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight + 20
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: body
                width: scroller.width
                spacing: 12
                topPadding: 16

                // Library chips.
                Row {
                    x: 20
                    spacing: 8
                    ShellTextButton {
                        objectName: "chipCommunity"
                        kind: ctl.showLibrary ? "outlined" : "filled"
                        minHeight: 32
                        text: ShellLanguage.pick("Сообщество", "Community")
                        onClicked: ctl.switchLibrary(false)
                    }
                    ShellTextButton {
                        objectName: "chipMyThemes"
                        kind: ctl.showLibrary ? "filled" : "outlined"
                        minHeight: 32
                        text: ShellLanguage.pick("Мои темы", "My Themes") + " · " + ctl.libraryCount
                        onClicked: ctl.switchLibrary(true)
                    }
                }

                // Search.
                Rectangle {
                    x: 20
                    width: parent.width - 40
                    height: 42
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.06)
                    SvgIcon {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16; height: 16
                        source: "qrc:/sorvane/icons/search.svg"
                        color: ShellAppearance.theme.onSurfaceVariant
                    }
                    TextField {
                        id: search
                        objectName: "workshopSearch"
                        x: 36
                        width: parent.width - 36 - (clearButton.visible ? 40 : 8)
                        anchors.verticalCenter: parent.verticalCenter
                        background: null
                        color: ShellAppearance.theme.onSurface
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 14
                        placeholderTextColor: ShellAppearance.theme.onSurfaceVariant
                        placeholderText: ctl.showLibrary ? ShellLanguage.pick("Найти в библиотеке", "Search in library")
                                                         : ShellLanguage.pick("Название, автор или описание", "Title, author or tags")
                        onTextEdited: ctl.setQuery(text)
                        onAccepted: ctl.submitQuery(text)
                    }
                    ShellIconButton {
                        id: clearButton
                        objectName: "clearSearch"
                        visible: search.text.length > 0
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "close"
                        size: 30
                        tooltip: ShellLanguage.pick("Очистить поиск", "Clear search")
                        onClicked: { search.text = ""; ctl.setQuery(""); }
                    }
                }

                // Sort and tags, in "Community" only.
                Flow {
                    x: 20
                    width: parent.width - 40
                    spacing: 8
                    visible: !ctl.showLibrary
                    SettingsDropdown {
                        id: sortBox
                        objectName: "sortBox"
                        width: 210
                        entries: [
                            { value: "popular", title: ShellLanguage.pick("Порядок: популярные", "Sort: Popular") },
                            { value: "newest", title: ShellLanguage.pick("Порядок: новые", "Sort: Newest") },
                            { value: "downloads", title: ShellLanguage.pick("Порядок: по установкам", "Sort: Downloads") }
                        ]
                        current: ctl.sort
                        onChosen: (value) => ctl.chooseSort(value)
                    }
                    ShellTextButton {
                        objectName: "tag_all"
                        kind: ctl.tag === "" ? "filled" : "outlined"
                        minHeight: 32
                        text: ShellLanguage.pick("Все", "All")
                        onClicked: ctl.chooseTag("")
                    }
                    Repeater {
                        model: ctl.fixedTags
                        ShellTextButton {
                            objectName: "tag_" + modelData
                            kind: ctl.tag === modelData ? "filled" : "outlined"
                            minHeight: 32
                            text: modelData
                            onClicked: ctl.chooseTag(ctl.tag === modelData ? "" : modelData)
                        }
                    }
                }

                // Loading and the service's error, in "Community" only.
                ProgressBar {
                    x: 20
                    width: parent.width - 40
                    visible: !ctl.showLibrary && ctl.isLoading
                    indeterminate: true
                }
                Rectangle {
                    objectName: "workshopErrorRow"
                    x: 20
                    width: parent.width - 40
                    visible: !ctl.showLibrary && ctl.error !== ""
                    height: visible ? errorRow.implicitHeight + 20 : 0
                    radius: 12
                    color: Qt.rgba(1, 0.4, 0.48, 0.12)
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 10
                        SvgIcon { width: 18; height: 18; source: "qrc:/sorvane/icons/warning.svg"; color: "#ff647c" }
                        Text {
                            Layout.fillWidth: true
                            text: ctl.error
                            color: ShellAppearance.theme.onSurface
                            wrapMode: Text.WordWrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 13
                        }
                        ShellTextButton {
                            objectName: "retryButton"
                            kind: "outlined"
                            minHeight: 32
                            text: "Повторить"
                            onClicked: ctl.retry()
                        }
                    }
                }

                // Cards, or the empty state.
                Column {
                    width: parent.width
                    visible: ctl.cards.length === 0
                    topPadding: 40
                    spacing: 8
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "🎨"
                        font.pixelSize: 36
                        color: ShellAppearance.theme.onSurfaceVariant
                    }
                    Text {
                        objectName: "emptyTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: ctl.isLoading && !ctl.showLibrary ? "Загружаем темы" : "Темы не найдены"
                        color: ShellAppearance.theme.onSurface
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: ctl.showLibrary ? "Создайте тему или импортируйте файл .sorvth." : "Измените запрос или фильтры."
                        color: ShellAppearance.theme.onSurfaceVariant
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 13
                    }
                }
                Grid {
                    id: grid
                    objectName: "workshopGrid"
                    x: 20
                    readonly property real available: parent.width - 40
                    columns: Math.max(1, Math.min(4, Math.floor((available + 16) / 280)))
                    readonly property real cellWidth: (available - (columns - 1) * 16) / columns
                    spacing: 16
                    visible: ctl.cards.length > 0
                    Repeater {
                        model: ctl.cards
                        ThemeWorkshopCard {
                            width: grid.cellWidth
                            cardData: modelData
                            controller: ctl
                            onOpenRequested: (index) => details.show(index)
                        }
                    }
                }
            }
        }
    }

    }
    // Deleting asks first.
    Dialog {
        id: confirm
        objectName: "workshopConfirm"
        property int index: -1
        property string name: ""
        function ask(i, n) { index = i; name = n; open(); }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Удалить тему?"
        Label { text: "«" + confirm.name + "»" }
        footer: DialogButtonBox {
            Button { text: "Отмена"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "confirmDelete"; text: "Удалить"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: ctl.confirmDelete(index)
    }

    ThemeDetailsDialog {
        id: details
        controller: ctl
    }
    LazyPopup { id: publishDialog; host: dialog.contentItem; viewName: "ThemePublishDialog" }

}

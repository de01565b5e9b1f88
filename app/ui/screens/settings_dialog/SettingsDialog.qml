import QtQuick
import QtQuick.Controls
import Sorvane

// The settings window: the header (a drag area) or, as a page, the top bar; the rail with the
// search, the language chip and the page groups (or the search results); the content column with
// the page header and the page. Narrow (below 600), the rail and the page are two levels with a
// transition between them. The window keeps no setting of its own: every page calls its service.
Rectangle {
    id: window
    objectName: "settingsDialog"

    // A full page in place of a dialog.
    property bool isMobile: false
    // The width the layout is decided by (the screen's).
    property real screenWidth: width
    // The font page's category filter lives as long as the window, not as the page.
    property string fontCategory: "system"
    // The custom theme page's studio tab (1 Presets) and the theme name typed there.
    property int studioTab: 1
    property string themeName: "Моя тема"
    readonly property bool narrow: SettingsRules.isNarrow(screenWidth)
    readonly property alias controller: ctl
    signal closeRequested()

    function showMessage(text, ok, ms) { snack.show(text, ms || 4000); }
    // A back request (Escape, the system back, the page's leading button in the page form).
    function back() { if (ctl.back()) window.closeRequested(); }

    color: "#111114"
    radius: isMobile ? 0 : 14
    border.width: isMobile ? 0 : 1
    border.color: Qt.rgba(1, 1, 1, 0.09)
    clip: true
    focus: true

    Keys.onEscapePressed: (event) => { window.back(); event.accepted = true; }
    Keys.onBackPressed: (event) => { window.back(); event.accepted = true; }

    SettingsDialogController {
        id: ctl
        narrow: window.narrow
        onMobileOpenRequested: {
            transition.stop();
            transition.from = 0;
            transition.to = 1;
            transition.duration = 320;
            transition.easing.type = Easing.OutCubic;
            transition.start();
        }
        onMobileCloseRequested: {
            transition.stop();
            transition.from = window.progress;
            transition.to = 0;
            transition.duration = 260;
            transition.easing.type = Easing.InCubic;
            transition.start();
        }
    }
    // The narrow layout's transition: 0 shows the rail, 1 the page.
    property real progress: ctl.mobileSectionOpen ? 1 : 0
    NumberAnimation {
        id: transition
        target: window
        property: "progress"
        onFinished: if (window.progress === 0) ctl.finishCloseMobileSection()
    }
    function span(t, from, to) { return Math.max(0, Math.min(1, (t - from) / (to - from))); }

    // ---- the dialog's header: its title, the close button; dragging it moves the application window
    Item {
        id: header
        objectName: "settingsHeader"
        visible: !window.isMobile
        width: parent.width
        height: visible ? 52 : 0
        MouseArea {
            anchors.fill: parent
            onPressed: WindowControls.startDragging()
        }
        Text {
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            text: ShellLanguage.pick("Настройки", "Settings")
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        ShellIconButton {
            objectName: "settingsClose"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            size: 30
            iconSize: 14
            icon: "settings/close"
            iconColor: Qt.rgba(1, 1, 1, 0.75)
            tooltip: ShellLanguage.pick("Закрыть", "Close")
            onClicked: window.closeRequested()
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.07)
        }
    }

    // ---- the page form's top bar: back to the rail, or out of the settings
    Item {
        id: topBar
        visible: window.isMobile
        y: header.height
        width: parent.width
        height: visible ? 56 : 0
        ShellIconButton {
            id: leading
            objectName: "settingsLeading"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            size: 40
            iconSize: 18
            icon: ctl.mobileSectionOpen ? "settings/chevron_left" : "settings/arrow_back"
            iconColor: "white"
            tooltip: ctl.mobileSectionOpen ? "К разделам" : "Назад"
            onClicked: window.back()
        }
        Text {
            id: topTitle
            anchors.left: leading.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: ctl.mobileSectionOpen ? ctl.pageLabel : "Настройки"
            elide: Text.ElideRight
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 17
            font.weight: Font.Bold
            onTextChanged: titleIn.restart()
            NumberAnimation on opacity { id: titleIn; from: 0; to: 1; duration: 220; running: false }
        }
    }

    // ---- the body
    Item {
        id: body
        y: header.height + topBar.height
        width: parent.width
        height: parent.height - y - (window.isMobile ? bottomBar.height : 0)

        // The rail: search (here in the wide layout), then the list.
        Item {
            id: railColumn
            width: window.narrow ? parent.width : 230
            height: parent.height
            x: window.narrow ? -0.2 * width * window.progress : 0
            opacity: window.narrow ? 1 - window.span(window.progress, 0, 0.65) : 1
            enabled: !(window.narrow && ctl.mobileSectionOpen)
            visible: opacity > 0

            SettingsSearchField {
                id: wideSearch
                visible: !window.narrow
                x: 12
                y: 12
                width: parent.width - 24
                controller: ctl
            }
            Flickable {
                id: railList
                objectName: "settingsRail"
                y: window.narrow ? 0 : wideSearch.y + wideSearch.height + 6
                width: parent.width
                height: parent.height - y
                clip: true
                contentHeight: railContent.implicitHeight + 16
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: railContent
                    x: 12
                    width: railList.width - 24
                    spacing: 2
                    Item { width: 1; height: window.narrow ? 10 : 0 }
                    SettingsSearchField {
                        visible: window.narrow
                        mobile: true
                        controller: ctl
                    }
                    Item { width: 1; height: 7 }
                    // The language chip: the current language; a tap switches it.
                    Rectangle {
                        id: chip
                        objectName: "settingsLanguageChip"
                        width: chipRow.implicitWidth + 18
                        height: 26
                        radius: 13
                        color: chipArea.containsMouse ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.06)
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.1)
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            SettingsIcon { name: "globe"; size: 13; color: Qt.rgba(1, 1, 1, 0.75); anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: ctl.languageChip
                                color: "white"
                                font.family: ShellAppearance.fontFamily
                                font.pixelSize: 11
                                font.weight: Font.Bold
                            }
                        }
                        MouseArea {
                            id: chipArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: ctl.toggleLanguage()
                        }
                    }
                    Item { width: 1; height: 6 }

                    // The page groups while nothing is searched.
                    Repeater {
                        model: ctl.searching ? [] : ctl.railGroups
                        Column {
                            width: railContent.width
                            spacing: window.narrow ? 6 : 1
                            Item { width: 1; height: index === 0 ? 4 : (index === 1 ? 11 : 12) }
                            Text {
                                x: 6
                                text: modelData.caption
                                color: Qt.rgba(1, 1, 1, 0.3)
                                font.family: ShellAppearance.fontFamily
                                font.pixelSize: 10
                                font.weight: Font.DemiBold
                                font.letterSpacing: 0.35
                                bottomPadding: 4
                            }
                            Repeater {
                                model: modelData.items
                                SettingsRailItem {
                                    width: railContent.width
                                    entry: modelData
                                    narrow: window.narrow
                                    onTapped: ctl.openSection(modelData.key, window.narrow)
                                }
                            }
                        }
                    }

                    // The search results in their place.
                    Text {
                        visible: ctl.searching
                        x: 6
                        topPadding: 6
                        bottomPadding: 6
                        objectName: "settingsResultsCaption"
                        text: ctl.resultsCaption
                        color: Qt.rgba(1, 1, 1, 0.3)
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.35
                    }
                    Repeater {
                        model: ctl.searching ? ctl.results : []
                        Item {
                            width: railContent.width
                            height: resultTile.height + 6
                            SettingsResultTile {
                                id: resultTile
                                width: parent.width
                                result: modelData
                                onTapped: ctl.openResult(modelData.index)
                            }
                        }
                    }
                    Text {
                        objectName: "settingsNoResults"
                        visible: ctl.searching && ctl.results.length === 0
                        x: 6
                        text: ShellLanguage.pick("Функции не найдены", "No functions found")
                        color: Qt.rgba(1, 1, 1, 0.5)
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 12
                    }
                    Item { width: 1; height: 10 }
                }
            }
        }
        Rectangle {
            visible: !window.narrow
            x: railColumn.width
            width: 1
            height: parent.height
            color: Qt.rgba(1, 1, 1, 0.07)
        }

        // The content column: the page header, then the page.
        Item {
            id: content
            objectName: "settingsContent"
            x: window.narrow ? 0.28 * width * (1 - window.progress) : railColumn.width + 1
            width: window.narrow ? parent.width : parent.width - railColumn.width - 1
            height: parent.height
            opacity: window.narrow ? window.span(window.progress, 0.12, 1) : 1
            enabled: !window.narrow || ctl.mobileSectionOpen
            visible: opacity > 0
            z: 1

            Column {
                id: pageHead
                x: 22
                y: window.narrow ? 8 : 16
                width: parent.width - 44
                spacing: 3
                visible: window.narrow || ctl.pageHasHeader
                Text {
                    objectName: "settingsPageTitle"
                    visible: !window.narrow
                    width: parent.width
                    text: ctl.pageLabel
                    color: "white"
                    elide: Text.ElideRight
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    text: ctl.pageDescription
                    wrapMode: Text.WordWrap
                    color: Qt.rgba(1, 1, 1, window.narrow ? 0.42 : 0.45)
                    lineHeight: window.narrow ? 1.35 : 1
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: window.narrow ? 12 : 11
                }
                Item { width: 1; height: 9 }
                Rectangle { visible: !window.narrow; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.07) }
            }

            Flickable {
                id: pageScroll
                objectName: "settingsPageScroll"
                y: pageHead.visible ? pageHead.y + pageHead.height + 4 : 0
                width: parent.width
                height: parent.height - y
                clip: true
                contentWidth: width
                contentHeight: pageHost.height + 40
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { }

                Item {
                    id: pageHost
                    x: 22
                    y: 8 + pageShift
                    width: pageScroll.width - 44
                    height: pageLoader.item ? pageLoader.item.implicitHeight : 0
                    property real pageShift: 0
                    Loader {
                        id: pageLoader
                        objectName: "settingsPageLoader"
                        width: parent.width
                        // Keyed by the page: each page is made anew when it is shown.
                        readonly property string section: ctl.section
                        onSectionChanged: show()
                        Component.onCompleted: show()
                        function show() {
                            const url = ctl.pageUrl;
                            if (url.toString() === "") sourceComponent = notBuiltPage;
                            else setSource(url);
                        }
                        onLoaded: {
                            if ("dialog" in item) item.dialog = ctl;
                            if ("host" in item) item.host = window;
                            item.width = Qt.binding(() => pageLoader.width);
                            pageScroll.contentY = 0;
                            pageIn.restart();
                        }
                    }
                    ParallelAnimation {
                        id: pageIn
                        NumberAnimation { target: pageLoader; property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
                        NumberAnimation {
                            target: pageHost; property: "pageShift"; from: pageScroll.height * 0.015; to: 0
                            duration: 180; easing.type: Easing.OutCubic
                        }
                    }
                }
            }
            Component {
                id: notBuiltPage
                SettingsNotBuiltPage { }
            }
        }
    }

    // ---- the page form's bottom navigation: any tab leaves the settings
    SorvaneBottomBar {
        id: bottomBar
        visible: window.isMobile
        anchors.bottom: parent.bottom
        width: parent.width
        currentIndex: 0
        onSelect: (index) => window.closeRequested()
    }

    ShellSnackBar {
        id: snack
        objectName: "settingsSnack"
        z: 10
    }
}

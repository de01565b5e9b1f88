import QtQuick
import QtQuick.Layouts
import Sorvane

// The home tab: a search field that leads to the search tab, the My Wave banner, and the personal
// recommendation sections.
Item {
    id: screen
    objectName: "homeScreen"

    // The main screen's shared query ({ text }).
    property QtObject searchController: null
    readonly property alias controller: ctl
    readonly property alias waveController: wave
    readonly property bool english: ShellLanguage.isEn
    readonly property color primary: ShellAppearance.theme.accent

    HomeScreenController {
        id: ctl
        onNotice: (text, durationMs) => notices.show(text, durationMs, true)
    }
    WaveBannerController {
        id: wave
        trendingTracks: ctl.trendingTracks
    }
    Component.onCompleted: ctl.start(screen)
    LazyComponent { id: scrollBarType; viewName: "LazyScrollBarView" }

    Flickable {
        id: scroller
        objectName: "homeScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Its "as needed" scroll bar shows nothing until the page overflows: made then, so that the
        // Controls and their style do not load with the page.
        readonly property bool overflows: height > 0 && contentHeight > height
        property Item scrollBar: null
        function ensureScrollBar() {
            if (overflows && !scrollBar) scrollBar = scrollBarType.create(scroller);
        }
        onOverflowsChanged: ensureScrollBar()
        Component.onCompleted: ensureScrollBar()

        ColumnLayout {
            id: column
            x: Math.max(20, (scroller.width - width) / 2)
            y: 18
            width: Math.min(1100, scroller.width - 40)
            spacing: 18

            GlassCard {
                objectName: "homeSearchCard"
                Layout.fillWidth: true
                RowLayout {
                    anchors.fill: parent
                    spacing: 10
                    SvgIcon {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        source: "qrc:/sorvane/icons/browse/search.svg"
                        color: Qt.rgba(1, 1, 1, 0.55)
                    }
                    TextInput {
                        id: input
                        objectName: "homeSearchField"
                        Layout.fillWidth: true
                        text: screen.searchController ? screen.searchController.text : ""
                        color: "white"
                        font.pixelSize: 14
                        font.family: ShellAppearance.fontFamily
                        clip: true
                        // Typing starts on the search tab, which reads the shared query.
                        readOnly: true
                        onAccepted: NavigationService.openSearch()
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: input.text.length === 0
                            text: screen.english ? "Search tracks, artists..." : "Поиск треков, артистов..."
                            color: Qt.rgba(1, 1, 1, 0.38)
                            font.pixelSize: 14
                            font.family: ShellAppearance.fontFamily
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.IBeamCursor
                            onClicked: NavigationService.openSearch()
                        }
                    }
                    WaveQuickButton {
                        controller: wave
                    }
                }
            }

            WaveBanner {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                controller: wave
                notices: notices
            }

            // The recommendations header.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 12
                SvgIcon {
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    source: "qrc:/sorvane/icons/browse/sparkles.svg"
                    color: screen.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: screen.english ? "Recommendations for you" : "Рекомендации для вас"
                        color: "white"
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        font.family: ShellAppearance.fontFamily
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: screen.english ? "Based on your playlists, liked tracks, and artists"
                                             : "На основе ваших плейлистов, любимых песен и авторов"
                        color: Qt.rgba(1, 1, 1, 0.5)
                        font.pixelSize: 13
                        font.family: ShellAppearance.fontFamily
                        elide: Text.ElideRight
                    }
                }
                Rectangle {
                    id: refresh
                    objectName: "homeRefreshButton"
                    readonly property bool busy: ctl.isLoading
                    Layout.preferredWidth: refreshRow.implicitWidth + 24
                    Layout.preferredHeight: 32
                    radius: 16
                    opacity: busy ? 0.6 : 1
                    color: refreshArea.containsMouse && !busy ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.07)
                    Row {
                        id: refreshRow
                        anchors.centerIn: parent
                        spacing: 6
                        Item {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            SvgIcon {
                                anchors.fill: parent
                                visible: !refresh.busy
                                source: "qrc:/sorvane/icons/browse/refresh.svg"
                                color: "white"
                            }
                            BusySpinner {
                                objectName: "refreshBusy"
                                anchors.centerIn: parent
                                width: 18
                                height: 18
                                visible: refresh.busy
                                running: visible
                            }
                        }
                        Text {
                            objectName: "homeRefreshLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: refresh.busy ? (screen.english ? "Curating..." : "Подборка...")
                                               : (screen.english ? "Refresh" : "Обновить")
                            color: "white"
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            font.family: ShellAppearance.fontFamily
                        }
                    }
                    MouseArea {
                        id: refreshArea
                        anchors.fill: parent
                        enabled: !refresh.busy
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: ctl.refresh()
                    }
                }
            }

            Repeater {
                // The service's sections (there are none in the other body states). The row's type, its
                // cards' and their buttons' load with the first section, not with the page.
                model: ctl.sections
                delegate: Loader {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    Component.onCompleted: setSource(ShellMetrics.viewUrl("HomeSectionRow"),
                                                     { section: modelData, sectionIndex: index, controller: ctl })
                }
            }
            // Built only in its state: the page starts loading.
            Loader {
                active: ctl.bodyState === "empty"
                visible: active
                Layout.fillWidth: true
                Layout.preferredHeight: item ? item.implicitHeight : 0
                source: active ? ShellMetrics.viewUrl("HomeEmptyState") : ""
                onLoaded: item.controller = ctl
            }
            Loader {
                objectName: "homeLoading"
                active: ctl.bodyState === "loading"
                visible: active
                Layout.fillWidth: true
                Layout.preferredHeight: active ? 180 : 0
                sourceComponent: Item {
                    BusySpinner { anchors.centerIn: parent; running: true }
                }
            }
        }
    }

    HomeNotice { id: notices; z: 5 }
    // The cards' own actions (queue, downloads) answer here too.
    Connections {
        target: TrackViews
        function onSnackBar(text, durationMs, replace) { notices.show(text, durationMs, true); }
    }
}

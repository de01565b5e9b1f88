import QtQuick
import QtQuick.Controls
import Sorvane

// The search tab: the field, the source pills and the result area (waiting, results, prompt, or the
// nothing-found card with the per-source diagnostics).
Item {
    id: screen
    objectName: "searchScreen"

    // The main screen's shared query ({ text }) and whether the search tab is selected.
    property QtObject searchController: null
    property bool active: false
    readonly property alias controller: ctl
    readonly property bool english: ShellLanguage.isEn
    readonly property color accent: ShellAppearance.theme.accent

    SearchScreenController { id: ctl }
    // One array for every card's queue, made once per change of the results.
    readonly property var trackList: ctl.tracks

    property bool _attached: false
    Component.onCompleted: {
        _attached = true;
        if (searchController && searchController.text !== input.text) input.text = searchController.text;
        ctl.attach(input.text);
        if (active) focusLater.start();
    }
    Component.onDestruction: ctl.detach()

    // The field follows the shared query when another view changes it.
    Connections {
        target: screen.searchController
        function onTextChanged() {
            if (screen.searchController.text !== input.text) input.text = screen.searchController.text;
        }
    }
    onSearchControllerChanged: if (_attached && searchController && searchController.text !== input.text) input.text = searchController.text

    onActiveChanged: {
        if (active) focusLater.start();
        else input.focus = false;
    }
    Timer {
        id: focusLater
        interval: 16
        onTriggered: if (screen.active) input.forceActiveFocus()
    }

    TrackSnackBar { id: snack; z: 10 }

    // ---- search field
    Rectangle {
        id: field
        objectName: "searchFieldBox"
        anchors.top: parent.top
        anchors.topMargin: 18
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(780, screen.width - 56)
        height: 50
        radius: 26
        readonly property bool focused: input.activeFocus
        color: focused ? "#1A1A1F" : "#111114"
        border.width: focused ? 1.4 : 1
        border.color: focused ? Qt.rgba(screen.accent.r, screen.accent.g, screen.accent.b, 0.65) : Qt.rgba(1, 1, 1, 0.08)
        Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }

        LazyGlow {
            z: -1
            anchors.fill: parent
            glowRadius: 10
            cornerRadius: 36
            color: Qt.rgba(screen.accent.r, screen.accent.g, screen.accent.b, 0.25)
            opacity: field.focused ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 220 } }
        }

        SvgIcon {
            id: searchIcon
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            source: "qrc:/sorvane/icons/search.svg"
            color: field.focused ? screen.accent : Qt.rgba(1, 1, 1, 0.52)
            scale: field.focused ? 1.08 : 1
            Behavior on scale { NumberAnimation { duration: 200 } }
        }

        TextInput {
            id: input
            objectName: "searchField"
            anchors.left: searchIcon.right
            anchors.leftMargin: 12
            anchors.right: clear.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.pixelSize: 14
            font.family: ShellAppearance.fontFamily
            selectByMouse: true
            clip: true
            cursorDelegate: Rectangle { width: 1.5; color: screen.accent; visible: input.cursorVisible }
            onTextChanged: {
                if (screen.searchController && screen.searchController.text !== text) screen.searchController.text = text;
                if (screen._attached) ctl.textChanged(text);
            }
            // A cursor or selection change is a change of the field too; the controller ignores it
            // unless the trimmed query changed.
            onCursorPositionChanged: if (screen._attached) ctl.textChanged(text)
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: input.text.length === 0
                text: AppStrings.searchHint
                color: Qt.rgba(1, 1, 1, 0.38)
                font.pixelSize: 13
                font.family: ShellAppearance.fontFamily
            }
        }

        Item {
            id: clear
            objectName: "searchClear"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            readonly property bool shown: input.text.length > 0
            opacity: shown ? 1 : 0
            scale: shown ? 1 : 0.6
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
            Behavior on scale { NumberAnimation { duration: 180 } }
            SvgIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                source: "qrc:/sorvane/icons/close_circle.svg"
                color: Qt.rgba(1, 1, 1, 0.6)
            }
            MouseArea {
                id: clearArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: input.text = ""
            }
            ShellToolTip {
                visible: clearArea.containsMouse
                text: AppStrings.searchClear
            }
        }
    }

    // ---- source pills
    Loader {
        id: pills
        objectName: "sourcePills"
        anchors.top: field.bottom
        anchors.topMargin: 14
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, screen.width - 56)
        // Built afresh for every language and selection: no sliding motion between them.
        readonly property string key: "src_tabs_" + (screen.english ? "en" : "ru") + "_" + ctl.selectedIndex
        onKeyChanged: { active = false; active = true; }
        sourceComponent: SorvaneSlidingTabs {
            objectName: "sourcePillBar"
            width: Math.min(contentWidth, screen.width - 56)
            selectedIndex: ctl.selectedIndex
            items: [
                { label: AppStrings.searchAllSources },
                { label: screen.english ? "Sorvane Playlists" : "Плейлисты Sorvane", icon: pillIcon7 },
                { label: "SoundCloud", icon: pillIcon0 },
                { label: screen.english ? "Yandex Music" : "Яндекс Музыка", icon: pillIcon1 },
                { label: "Spotify", icon: pillIcon2 },
                { label: "YouTube", icon: pillIcon6 }
            ]
            onChanged: (index) => ctl.selectPill(index, input.text)
        }
    }
    Component { id: pillIcon0; SourceServiceIcon { source: 0; size: 14 } }
    Component { id: pillIcon1; SourceServiceIcon { source: 1; size: 14 } }
    Component { id: pillIcon2; SourceServiceIcon { source: 2; size: 14 } }
    Component { id: pillIcon6; SourceServiceIcon { source: 6; size: 14 } }
    Component { id: pillIcon7; SourceServiceIcon { source: 7; size: 14 } }

    // ---- result area
    Item {
        id: area
        objectName: "resultArea"
        anchors.top: pills.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        readonly property string state: ctl.resultState
        // The script heap is collected while the sources are being asked, so that a collection
        // its allocations would set off does not fall in the frame that shows their answer.
        onStateChanged: if (state === "waiting") gc()

        BusyIndicator {
            objectName: "searchWaiting"
            anchors.centerIn: parent
            width: 34
            height: 34
            running: area.state === "waiting"
            opacity: area.state === "waiting" ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 220 } }
        }

        Flickable {
            id: results
            objectName: "searchResults"
            anchors.fill: parent
            anchors.leftMargin: 28
            anchors.rightMargin: 28
            contentWidth: width
            contentHeight: sections.implicitHeight + 24
            boundsBehavior: Flickable.DragAndOvershootBounds
            flickableDirection: Flickable.VerticalFlick
            clip: true
            // A 220 ms cross-fade whose first frame already holds the cards: a fade-in starts one
            // frame's step in (at 0 the frame that builds the cards would not show them, and they
            // would appear a frame later).
            readonly property bool shown: area.state === "results"
            readonly property real fadeMs: 220
            readonly property real frameMs: 1000 / 60
            opacity: 0
            visible: opacity > 0
            Component.onCompleted: opacity = shown ? 1 : 0
            onShownChanged: {
                fade.stop();
                const from = shown ? Math.min(1, opacity + (1 - opacity) * frameMs / fadeMs) : opacity;
                fade.from = from;
                fade.to = shown ? 1 : 0;
                fade.duration = shown ? fadeMs - frameMs : fadeMs;
                opacity = from;
                fade.start();
            }
            NumberAnimation { id: fade; target: results; property: "opacity" }

            Column {
                id: sections
                width: results.width
                topPadding: 10
                spacing: 0

                SearchSection {
                    objectName: "tracksSection"
                    visible: ctl.trackColumns.count > 0
                    icon: "music_notes"
                    title: AppStrings.searchSectionTracks
                    rowHeight: screen.trackList.length === 1 ? 220 : 436
                    spacing: 18
                    model: ctl.trackColumns
                    delegate: Column {
                        id: pair
                        required property var value
                        spacing: 14
                        width: 160
                        TrackCard {
                            cardWidth: 160
                            track: pair.value.top
                            queue: screen.trackList
                            index: pair.value.topIndex
                        }
                        // The last column of an odd count keeps an empty space below.
                        Item {
                            visible: screen.trackList.length > 1
                            width: 160
                            height: 206
                            TrackCard {
                                visible: pair.value.bottom !== undefined
                                cardWidth: 160
                                // Not tied to its own visibility: hiding the results would unbind
                                // every lower card and showing them bind it again, in the frame
                                // that shows an answer.
                                track: pair.value.bottom !== undefined ? pair.value.bottom : null
                                queue: screen.trackList
                                index: pair.value.bottomIndex
                            }
                        }
                    }
                }
                SearchSection {
                    objectName: "artistsSection"
                    visible: ctl.artistRow.count > 0
                    icon: "persons"
                    title: AppStrings.searchSectionArtists
                    rowHeight: 215
                    spacing: 24
                    model: ctl.artistRow
                    delegate: SearchArtistCard {
                        required property var value
                        required property int index
                        artist: value
                        followersText: ctl.formatFollowers(value.followersCount)
                        onTapped: ctl.openArtist(index)
                    }
                }
                SearchSection {
                    objectName: "usersSection"
                    visible: ctl.userRow.count > 0
                    icon: "person_circle"
                    title: screen.english ? "Sorvane Community & Users" : "Люди и профили Sorvane"
                    rowHeight: 180
                    spacing: 18
                    model: ctl.userRow
                    delegate: SearchUserCard {
                        required property var value
                        required property int index
                        user: value
                        avatarUrl: ctl.resolveUrl(value.avatarUrl ? String(value.avatarUrl) : "")
                        onTapped: ctl.openUser(index)
                    }
                }
                SearchSection {
                    objectName: "playlistsSection"
                    visible: ctl.playlistRow.count > 0
                    icon: "album_stack"
                    title: AppStrings.searchSectionPlaylists
                    rowHeight: 172
                    spacing: 14
                    model: ctl.playlistRow
                    delegate: SearchPlaylistCard {
                        required property var value
                        required property int index
                        playlist: value
                        onTapped: ctl.openPlaylist(index)
                    }
                }
            }
        }

        // Prompt and nothing found.
        Item {
            anchors.fill: parent
            opacity: area.state === "prompt" || area.state === "empty" ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 220 } }
            Text {
                objectName: "searchPrompt"
                visible: area.state === "prompt"
                anchors.centerIn: parent
                text: AppStrings.searchPromptEmpty
                font.pixelSize: 14
                font.family: ShellAppearance.fontFamily
                color: Qt.rgba(1, 1, 1, 0.5)
            }
            SearchEmptyState {
                visible: area.state === "empty"
                anchors.fill: parent
                query: ctl.lastQuery
                errors: ctl.sourceErrors
                english: screen.english
                onRetry: ctl.retry()
                onSettings: ctl.openSettings()
            }
        }
    }
}

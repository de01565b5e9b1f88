import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The library page: likes, playlists, downloads, local files and followed artists under five tabs
// sharing one search field. The lists and their logic live in LibraryScreenController.
Item {
    id: screen
    objectName: "libraryScreen"

    readonly property alias controller: ctl
    readonly property bool english: ShellLanguage.isEn
    readonly property bool narrow: width < 700
    readonly property real side: narrow ? 14 : 28

    function openHiddenPlaylists() { hiddenDialog.open(); }

    LibraryScreenController {
        id: ctl
        onSnackBar: (text, ms) => snack.show(text, ms)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 14
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: screen.side
            Layout.rightMargin: screen.side
            spacing: 4
            SorvaneSlidingTabs {
                id: tabBar
                objectName: "libraryTabs"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                selectedIndex: ctl.selectedTab
                items: ctl.tabs
                onChanged: (index) => ctl.selectedTab = index
            }
            Item { Layout.fillWidth: true }
            TileIconButton {
                objectName: "clearSearchButton"
                visible: ctl.searchText !== ""
                icon: "close"
                tooltip: screen.english ? "Clear search" : "Очистить поиск"
                onTriggered: search.text = ""
            }
            TileIconButton {
                objectName: "libraryAddFolderButton"
                visible: ctl.selectedTab === 3
                icon: "library/folder_plus"
                tooltip: screen.english ? "Add Folder" : "Добавить папку"
                onTriggered: ctl.addLocalFolder()
            }
            TileIconButton {
                objectName: "libraryAddFilesButton"
                visible: ctl.selectedTab === 3
                icon: "library/file_plus"
                tooltip: screen.english ? "Add Files" : "Добавить файлы"
                onTriggered: ctl.addLocalFiles()
            }
            TileIconButton {
                objectName: "refreshButton"
                visible: ctl.selectedTab <= 1 || ctl.selectedTab === 3
                icon: "refresh"
                tooltip: screen.english ? "Refresh" : "Обновить"
                onTriggered: ctl.selectedTab === 3 ? ctl.refreshLocalFiles() : ctl.refresh()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: screen.side
            Layout.rightMargin: screen.side
            Layout.preferredHeight: 38
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.05)
            border.width: 1
            border.color: search.activeFocus ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(1, 1, 1, 0.07)
            SvgIcon {
                id: searchIcon
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: "qrc:/sorvane/icons/search.svg"
                color: Qt.rgba(1, 1, 1, 0.5)
            }
            TextInput {
                id: search
                objectName: "librarySearch"
                anchors.left: searchIcon.right
                anchors.leftMargin: 10
                anchors.right: clearIcon.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                focus: true
                clip: true
                color: "white"
                selectionColor: ShellAppearance.accent
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                onTextChanged: ctl.searchText = text
                Text {
                    visible: search.text === ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.english ? "Search likes, playlists, files..." : "Поиск по лайкам, плейлистам, файлам..."
                    font: search.font
                    color: Qt.rgba(1, 1, 1, 0.35)
                }
            }
            TileIconButton {
                id: clearIcon
                visible: search.text !== ""
                width: visible ? 30 : 0
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                icon: "close"
                iconColor: Qt.rgba(1, 1, 1, 0.6)
                onTriggered: search.text = ""
            }
        }

        Loader {
            id: body
            objectName: "libraryBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: [likesBody, playlistsBody, downloadsBody, localBody, artistsBody][ctl.selectedTab] || null
        }
    }

    // ---- 0: likes
    Component {
        id: likesBody
        ColumnLayout {
            spacing: 10
            LibraryChipRow {
                Layout.fillWidth: true
                Layout.leftMargin: screen.side
                Layout.rightMargin: screen.side
                chips: ctl.likesChips
                sortOptions: { screen.english; return ctl.trackSortOptions(); }
                sort: ctl.likesSort
                onChipTapped: (source) => ctl.setLikesFilter(source)
                onSortSelected: (id) => ctl.setLikesSort(id)
            }
            LibraryTrackList {
                visible: ctl.likes.count > 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: screen.side - 6
                Layout.rightMargin: screen.side - 6
                model: ctl.likes
            }
            Item {
                visible: ctl.likes.count === 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                LibraryEmptyState {
                    anchors.centerIn: parent
                    icon: "heart"
                    title: ctl.likesFilter < 0 ? ShellLanguage.pick("У вас пока нет лайкнутых треков", "You have no liked tracks yet")
                                             : ShellLanguage.pick("В выбранном источнике пока нет любимых треков", "No favorite tracks in this source yet")
                    LibraryPill {
                        visible: ctl.likesFilter >= 0
                        icon: "close"
                        label: "Показать все лайки"
                        onTapped: ctl.setLikesFilter(-1)
                    }
                }
            }
        }
    }

    // ---- 1: playlists
    Component {
        id: playlistsBody
        Item {
            BusyIndicator {
                visible: ctl.isLoading
                anchors.centerIn: parent
                running: visible
                palette.dark: ShellAppearance.accent
            }
            Flickable {
                id: flick
                visible: !ctl.isLoading
                anchors.fill: parent
                contentHeight: playlistColumn.height + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}
                Column {
                    id: playlistColumn
                    width: flick.width
                    spacing: 14
                    Flow {
                        x: screen.side
                        width: parent.width - 2 * screen.side
                        spacing: 8
                        LibraryPill {
                            objectName: "createPlaylistPill"
                            icon: "library/plus_circle"
                            label: screen.english ? "Create Sorvane Playlist" : "Создать плейлист Sorvane"
                            onTapped: ctl.createPlaylist()
                        }
                        LibraryPill {
                            objectName: "importPlaylistPill"
                            icon: "library/link"
                            label: screen.english ? "Import via Link" : "Импортировать по ссылке"
                            onTapped: ctl.importPlaylist()
                        }
                        LibraryPill {
                            objectName: "visibilityPill"
                            icon: ctl.hiddenCount > 0 ? "library/eye_off" : "library/eye"
                            label: ctl.hiddenCount > 0 ? (screen.english ? "Hidden (" : "Скрытые (") + ctl.hiddenCount + ")"
                                                       : (screen.english ? "Manage Visibility" : "Настроить видимость")
                            onTapped: screen.openHiddenPlaylists()
                        }
                        LibraryPill {
                            objectName: "refreshPlaylistsPill"
                            icon: "refresh"
                            label: screen.english ? "Refresh Playlists" : "Обновить плейлисты"
                            onTapped: ctl.refresh()
                        }
                        LibraryPill {
                            objectName: "youTubeSignInPill"
                            visible: !ctl.youTubeSignedIn
                            serviceIcon: 6
                            label: screen.english ? "Sign in to YouTube Music" : "Войти в YouTube Music"
                            onTapped: ctl.signInYouTube()
                        }
                        LibraryPill {
                            objectName: "yandexSignInPill"
                            visible: !ctl.yandexSignedIn
                            icon: "music_notes"
                            label: screen.english ? "Sign in to Yandex Music" : "Войти в Яндекс Музыку"
                            onTapped: ctl.signInYandex()
                        }
                    }
                    LibraryChipRow {
                        x: screen.side
                        width: parent.width - 2 * screen.side
                        chips: ctl.playlistChips
                        sortOptions: { screen.english; return ctl.playlistSortOptions(); }
                        sort: ctl.playlistSort
                        onChipTapped: (source) => ctl.setPlaylistFilter(source)
                        onSortSelected: (id) => ctl.setPlaylistSort(id)
                    }
                    Grid {
                        id: grid
                        visible: ctl.playlistCards.length > 0
                        x: screen.side
                        readonly property real avail: parent.width - 2 * screen.side
                        columns: Math.max(1, Math.ceil((avail + 18) / (185 + 18)))
                        readonly property real cell: (avail - (columns - 1) * 18) / columns
                        columnSpacing: 18
                        rowSpacing: 20
                        Repeater {
                            model: ctl.playlistCards
                            LibraryPlaylistCard {
                                required property var modelData
                                required property int index
                                width: grid.cell
                                height: grid.cell / 0.74
                                entry: modelData
                                onTapped: ctl.openPlaylist(index)
                                onDownloadRequested: ctl.downloadPlaylist(index)
                                onHideRequested: ctl.hidePlaylist(index)
                                onEditRequested: ctl.editPlaylist(index)
                            }
                        }
                    }
                    Item {
                        visible: ctl.playlistCards.length === 0
                        width: parent.width
                        height: Math.max(260, flick.height - y - 20)
                        LibraryEmptyState {
                            anchors.centerIn: parent
                            icon: "album_stack"
                            // Hidden playlists are still the user's: the text says where they are.
                            title: ctl.playlistFilter >= 0
                                   ? (screen.english ? "No playlists found in selected source" : "В выбранном источнике пока нет плейлистов")
                                   : ctl.hiddenCount > 0
                                     ? (screen.english ? "All your playlists are hidden (" + ctl.hiddenCount + ")"
                                                       : "Все ваши плейлисты скрыты (" + ctl.hiddenCount + ")")
                                     : (screen.english ? "You have no playlists yet" : "У вас пока нет плейлистов")
                            LibraryPill {
                                icon: "refresh"
                                label: screen.english ? "Refresh Playlists" : "Обновить плейлисты"
                                onTapped: ctl.refresh()
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- 2: downloads
    Component {
        id: downloadsBody
        Item {
            LibraryEmptyState {
                visible: ctl.downloads.count === 0 && ctl.tabs[2].count === "0"
                anchors.centerIn: parent
                icon: "download_arrow"
                title: "Нет скачанных треков"
                line: "Нажмите на кнопку загрузки в карточке трека или в меню, чтобы слушать музыку оффлайн без интернета."
            }
            ColumnLayout {
                visible: ctl.tabs[2].count !== "0"
                anchors.fill: parent
                spacing: 10
                LibraryPlayRow {
                    Layout.fillWidth: true
                    Layout.leftMargin: screen.side
                    Layout.rightMargin: screen.side
                    model: ctl.downloads
                    summary: ctl.downloadsSummary
                    TileIconButton {
                        objectName: "clearDownloadsButton"
                        icon: "trash"
                        tooltip: screen.english ? "Clear downloads" : "Очистить загрузки"
                        onTriggered: confirmClear.ask()
                    }
                }
                LibraryChipRow {
                    Layout.fillWidth: true
                    Layout.leftMargin: screen.side
                    Layout.rightMargin: screen.side
                    chips: ctl.downloadsChips
                    sortOptions: { screen.english; return ctl.trackSortOptions(); }
                    sort: ctl.downloadsSort
                    onChipTapped: (source) => ctl.setDownloadsFilter(source)
                    onSortSelected: (id) => ctl.setDownloadsSort(id)
                }
                LibraryTrackList {
                    visible: ctl.downloads.count > 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: screen.side - 6
                    Layout.rightMargin: screen.side - 6
                    model: ctl.downloads
                }
                Item {
                    visible: ctl.downloads.count === 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Text {
                        anchors.centerIn: parent
                        text: "В выбранном источнике нет скачанных треков"
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 14
                        color: Qt.rgba(1, 1, 1, 0.5)
                    }
                }
            }
        }
    }

    // ---- 3: local files
    Component {
        id: localBody
        Item {
            LibraryEmptyState {
                visible: ctl.localFiles.count === 0
                anchors.centerIn: parent
                icon: "folder"
                title: "В библиотеке пока нет своих файлов"
                line: "Добавьте папку с музыкой целиком или отдельные треки — форматы MP3, FLAC, OGG, OPUS, WAV, M4A, APE, AIFF."
                LibraryPill {
                    objectName: "emptyAddFolder"
                    icon: "library/folder_plus"
                    label: screen.english ? "Add Folder" : "Добавить папку"
                    onTapped: ctl.addLocalFolder()
                }
                LibraryPill {
                    objectName: "emptyAddFiles"
                    icon: "library/file_plus"
                    label: screen.english ? "Add Files" : "Добавить файлы"
                    onTapped: ctl.addLocalFiles()
                }
            }
            ColumnLayout {
                visible: ctl.localFiles.count > 0
                anchors.fill: parent
                spacing: 10
                LibraryPlayRow {
                    Layout.fillWidth: true
                    Layout.leftMargin: screen.side
                    Layout.rightMargin: screen.side
                    model: ctl.localFiles
                    summary: ctl.localFiles.count + (screen.english ? " tracks" : " треков")
                }
                LibraryTrackList {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: screen.side - 6
                    Layout.rightMargin: screen.side - 6
                    model: ctl.localFiles
                }
            }
        }
    }

    // ---- 4: artists
    Component {
        id: artistsBody
        Item {
            LibraryEmptyState {
                visible: ctl.artists.length === 0
                anchors.centerIn: parent
                icon: "persons"
                title: screen.english ? "No favorite artists" : "Нет избранных исполнителей"
                line: screen.english ? "Add artists to favorites from their pages" : "Добавляйте артистов в избранное на их страницах"
            }
            GridView {
                id: artistGrid
                visible: ctl.artists.length > 0
                anchors.fill: parent
                anchors.leftMargin: screen.side
                anchors.rightMargin: screen.side - 20
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                readonly property int columns: Math.max(1, Math.ceil(width / 200))
                cellWidth: width / columns
                cellHeight: (cellWidth - 20) / 0.82 + 20
                model: ctl.artists
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    required property var modelData
                    required property int index
                    width: artistGrid.cellWidth
                    height: artistGrid.cellHeight
                    LibraryArtistCell {
                        width: parent.width - 20
                        height: parent.height - 20
                        artist: modelData
                        onTapped: ctl.openArtist(index)
                        onRemoveRequested: {
                            confirmArtist.artistId = modelData.id;
                            confirmArtist.text = screen.english ? "“" + modelData.username + "” will leave your favorite artists."
                                                                : "«" + modelData.username + "» пропадёт из избранных исполнителей.";
                            confirmArtist.ask();
                        }
                    }
                }
            }
        }
    }

    LibraryConfirmDialog {
        id: confirmClear
        title: screen.english ? "Clear all downloads?" : "Очистить все загрузки?"
        text: screen.english ? "All downloaded tracks will be removed from device storage." : "Все скачанные треки будут удалены с устройства."
        confirmText: screen.english ? "Clear" : "Очистить"
        onConfirmed: ctl.clearDownloads()
    }
    LibraryConfirmDialog {
        id: confirmArtist
        objectName: "confirmArtistDialog"
        property var artistId: 0
        title: screen.english ? "Remove from favorites?" : "Удалить из избранного?"
        confirmText: screen.english ? "Remove" : "Удалить"
        onConfirmed: ctl.removeArtist(artistId)
    }
    HiddenPlaylistsDialog {
        id: hiddenDialog
        controller: ctl
    }
    LibrarySnackBar {
        id: snack
        z: 5
    }
    // The rows' own actions (queue, downloads) answer here too.
    Connections {
        target: TrackViews
        function onSnackBar(text, durationMs, replace) { snack.show(text, durationMs); }
    }
}

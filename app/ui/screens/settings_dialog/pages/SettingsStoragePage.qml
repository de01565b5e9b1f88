import QtQuick
import Sorvane

// The storage page: the offline downloads and the stream cache with their figures and clearing
// (each asks first), the download folder (change it, open it in the file manager) and the four
// automatic download and caching options. The figures are measured off the UI thread by the
// window's storage controller; this page only shows them.
Column {
    id: page
    objectName: "settingsStoragePage"
    property var dialog
    property var host
    readonly property var storage: dialog ? dialog.storage : null
    spacing: 10

    Connections {
        target: page.storage
        function onMessage(text, ok) { if (page.host) page.host.showMessage(text, ok); }
    }

    Item { width: 1; height: 6 }
    SettingsStorageCard {
        objectName: "downloadsCard"
        icon: "storage"
        title: ShellLanguage.pick("Скачанные треки", "Downloaded Tracks")
        line: page.storage ? page.storage.downloadsLine : ""
        ShellTextButton {
            objectName: "clearDownloadsButton"
            visible: page.storage && page.storage.downloadedCount > 0
            kind: "text"
            textColor: "#FF5A5F"
            minHeight: 32
            busy: page.storage && page.storage.clearingDownloads
            text: ShellLanguage.pick("Очистить", "Clear")
            onClicked: confirmDownloads.ask()
        }
    }
    SettingsStorageCard {
        objectName: "cacheCard"
        icon: "qrc:/sorvane/icons/refresh.svg"
        title: ShellLanguage.pick("Кэш песен и потоков", "Track & Stream Cache")
        line: page.storage ? page.storage.cacheLine : ""
        ShellTextButton {
            objectName: "clearCacheButton"
            kind: "text"
            textColor: "#FF5A5F"
            minHeight: 32
            enabled: page.storage && !page.storage.clearingCache
            busy: page.storage && page.storage.clearingCache
            busyIndicator: BusySpinner { width: 14; height: 14 }
            text: ShellLanguage.pick("Очистить кэш песен", "Clear Cache")
            onClicked: page.storage.requestClearCache()
        }
    }
    SettingsStorageCard {
        objectName: "folderCard"
        icon: "folder"
        title: ShellLanguage.pick("Папка для сохранения музыки", "Download Location")
        lineCount: 2
        line: page.storage && page.storage.downloadsPath !== "" ? page.storage.downloadsPath
                                                                : ShellLanguage.pick("Стандартная папка", "Default folder")
        ShellTextButton {
            objectName: "changeFolderButton"
            kind: "outlined"
            minHeight: 32
            fontSize: 12
            text: ShellLanguage.pick("Выбрать другую папку", "Change Folder")
            onClicked: page.storage.requestChangeFolder()
        }
        ShellTextButton {
            objectName: "openFolderButton"
            visible: page.storage && page.storage.downloadsPath !== ""
            kind: "outlined"
            minHeight: 32
            fontSize: 12
            leadingIcon: "settings/folder_open"
            iconSize: 14
            text: ShellLanguage.pick("Открыть в файловом менеджере", "Open in File Manager")
            onClicked: page.storage.openFolder()
        }
    }

    SettingsGroup {
        title: AppStrings.autoDownloadSection
        description: ShellLanguage.pick("Подробная настройка автозагрузки и оффлайн-кэширования",
                                        "Configure granular automatic downloads and caching")
        SettingsToggleRow {
            objectName: "autoLikesRow"
            title: ShellLanguage.pick("Автоматически скачивать понравившиеся треки", "Auto-download liked tracks")
            subtitle: ShellLanguage.pick("Автоматически скачивать трек на диск при добавлении в Любимые",
                                         "Download tracks offline when added to your Favorites")
            value: page.storage ? page.storage.autoDownloadLikes : false
            onChanged: (value) => page.storage.setAutoDownloadLikes(value)
        }
        SettingsDivider { }
        SettingsToggleRow {
            objectName: "autoPlaylistsRow"
            title: ShellLanguage.pick("Автоматически скачивать треки из плейлистов", "Auto-download playlist tracks")
            subtitle: ShellLanguage.pick("Автоматически скачивать новые треки при добавлении в ваши плейлисты",
                                         "Download tracks offline when added to your Sorvane playlists")
            value: page.storage ? page.storage.autoDownloadPlaylists : false
            onChanged: (value) => page.storage.setAutoDownloadPlaylists(value)
        }
        SettingsDivider { }
        SettingsToggleRow {
            objectName: "autoOnPlayRow"
            title: AppStrings.autoDownloadOnPlay
            subtitle: AppStrings.autoDownloadOnPlaySub
            value: page.storage ? page.storage.autoDownloadOnPlay : false
            onChanged: (value) => page.storage.setAutoDownloadOnPlay(value)
        }
        SettingsDivider { }
        SettingsToggleRow {
            objectName: "autoCacheRow"
            title: AppStrings.backgroundAudioCache
            subtitle: AppStrings.backgroundAudioCacheSub
            value: page.storage ? page.storage.autoCacheEnabled : false
            onChanged: (value) => page.storage.setAutoCacheEnabled(value)
        }
    }

    LibraryConfirmDialog {
        id: confirmDownloads
        objectName: "confirmClearDownloads"
        title: ShellLanguage.pick("Удалить все загрузки?", "Delete all downloads?")
        text: ShellLanguage.pick("Скачанные треки будут удалены с диска. Их можно будет скачать снова.",
                                 "Downloaded tracks will be deleted from the disk. You can download them again later.")
        confirmText: ShellLanguage.pick("Удалить", "Delete")
        onConfirmed: page.storage.requestClearDownloads()
    }
}

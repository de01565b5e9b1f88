/*
 * Holds the wording of the shared interface texts and chooses between the two languages on every
 * call. Plain texts go through pick(), while texts with a number are put together in their own
 * functions. The language itself belongs to LocaleService, whose change signal is passed on here
 * so that bound views read their texts again.
 */
#include "app_strings.h"

#include "core/localization/locale_service.h"

namespace sorvane {

// Signal to signal: a language change is re-emitted as this object's own. One connection is enough
// for the whole run, because LocaleService resets in place instead of being replaced.
AppStrings::AppStrings() {
    connect(&LocaleService::instance(), &LocaleService::changed, this, &AppStrings::changed);
}

// Created at first use, and the relay of language changes exists only from then on. The text
// functions are static and work without it.
AppStrings& AppStrings::instance() {
    static AppStrings strings;
    return strings;
}

// Before LocaleService::init() has read the stored choice this answers false, so texts asked for
// that early are Russian.
bool AppStrings::isEn() { return LocaleService::instance().isEn(); }

// Both texts arrive as views of literals, and only the chosen one is copied into a QString, which
// the caller then owns.
QString AppStrings::pick(QStringView english, QStringView russian) {
    return (isEn() ? english : russian).toString();
}

// The getters that follow share this shape: English first, Russian second. With Russian active
// this one gives "Партии вокала".
QString AppStrings::vocalParts() { return pick(u"Vocal Parts", u"Партии вокала"); }
QString AppStrings::vocalPartsOn() { return pick(u"Vocal Parts: On", u"Партии вокала: Вкл"); }
QString AppStrings::vocalPartsOff() { return pick(u"Vocal Parts: Off", u"Партии вокала: Выкл"); }
QString AppStrings::fullLyrics() { return pick(u"Lyrics", u"Текст песни"); }
QString AppStrings::miniLyrics() { return pick(u"Mini-lyrics", u"Мини-текст"); }
QString AppStrings::equalizer() { return pick(u"Equalizer", u"Эквалайзер"); }
QString AppStrings::backgroundAudioCache() { return pick(u"Background audio caching", u"Фоновое кэширование аудио"); }
QString AppStrings::backgroundAudioCacheSub() { return pick(u"Pre-caches next tracks in memory and storage", u"Предварительно кэширует последующие треки в память и хранилище"); }
QString AppStrings::autoDownloadSection() { return pick(u"Auto-Download Options", u"Параметры автозагрузки"); }
QString AppStrings::autoDownloadOnPlay() { return pick(u"Auto-download on playback", u"Автозагрузка при воспроизведении"); }
QString AppStrings::autoDownloadOnPlaySub() { return pick(u"Automatically saves played songs for offline listening", u"Автоматически сохраняет запускаемый трек для оффлайн-доступа"); }
QString AppStrings::refreshPlaylists() { return pick(u"Refresh Playlists", u"Обновить плейлисты"); }
QString AppStrings::sortDefault() { return pick(u"Default", u"По умолчанию"); }
// The range in brackets follows the alphabet of the language, A-Z or А-Я, so it has to be
// translated too.
QString AppStrings::sortTitle() { return pick(u"By Title (A-Z)", u"По названию (А-Я)"); }
QString AppStrings::sortTrackCount() { return pick(u"By Track Count", u"По числу треков"); }
QString AppStrings::signInYandex() { return pick(u"Sign in to Yandex Music", u"Войти в Яндекс Музыку"); }
QString AppStrings::signInYouTube() { return pick(u"Sign in to YouTube Music", u"Войти в YouTube Music"); }
QString AppStrings::manageVisibility() { return pick(u"Manage Visibility", u"Настроить видимость"); }
QString AppStrings::importViaLink() { return pick(u"Import via Link", u"Импортировать по ссылке"); }
QString AppStrings::createSorvanePlaylist() { return pick(u"Create Sorvane Playlist", u"Создать плейлист Sorvane"); }
QString AppStrings::hidePlaylist() { return pick(u"Hide Playlist", u"Скрыть плейлист"); }
QString AppStrings::downloadAll() { return pick(u"Download All", u"Скачать всё"); }
QString AppStrings::tabLikes() { return pick(u"Favorites", u"Лайки"); }
QString AppStrings::tabPlaylists() { return pick(u"Playlists", u"Плейлисты"); }
QString AppStrings::tabDownloaded() { return pick(u"Downloaded", u"Скачанные"); }
QString AppStrings::tabLocalFiles() { return pick(u"Local Files", u"Мои файлы"); }
QString AppStrings::tabArtists() { return pick(u"Artists", u"Исполнители"); }
// The hint names what can be searched for, while searchPromptEmpty() asks for a query to be typed.
QString AppStrings::searchHint() { return pick(u"Search track, playlist, album or artist", u"Найти трек, плейлист, альбом или артиста"); }
QString AppStrings::searchClear() { return pick(u"Clear search", u"Очистить поиск"); }
QString AppStrings::searchPromptEmpty() { return pick(u"Type a query to search", u"Введите запрос для поиска"); }
QString AppStrings::searchAllSources() { return pick(u"All sources", u"Все источники"); }
QString AppStrings::searchSectionTracks() { return pick(u"Tracks", u"Треки"); }
QString AppStrings::searchSectionArtists() { return pick(u"Artists", u"Артисты"); }
QString AppStrings::searchSectionPlaylists() { return pick(u"Playlists", u"Плейлисты"); }
QString AppStrings::downloadQueue() { return pick(u"Download Queue", u"Очередь загрузок"); }
QString AppStrings::downloadQueueEmpty() { return pick(u"Download queue is empty", u"Очередь загрузок пуста"); }
QString AppStrings::clearHistory() { return pick(u"Clear History", u"Очистить историю"); }
QString AppStrings::browserSignInNotFinished() {
    return pick(u"Sign-in did not finish: the browser did not confirm it. Try again.",
                u"Вход не завершён: браузер его не подтвердил. Попробуйте ещё раз.");
}
QString AppStrings::networkFailure() {
    return pick(u"The service did not answer. Check your internet connection and try again.",
                u"Сервис не ответил. Проверьте подключение к интернету и повторите попытку.");
}

// Built by hand because pick() takes finished texts only. The opening bracket is part of the
// translated literal and the closing one is common to both: a count of 7 gives "All (7)" or "Все
// (7)".
QString AppStrings::allFilter(int count) {
    return (isEn() ? QStringLiteral("All (") : QStringLiteral("Все (")) + QString::number(count) + u')';
}

// Same construction as allFilter(): 3 gives "Hidden (3)" or "Скрытые (3)".
QString AppStrings::hiddenCount(int count) {
    return (isEn() ? QStringLiteral("Hidden (") : QStringLiteral("Скрытые (")) + QString::number(count) + u')';
}

// The number comes first here, so the space that separates it belongs to the literal: 5 gives "5
// tracks" or "5 треков".
QString AppStrings::tracksCount(int count) {
    return QString::number(count) + (isEn() ? QStringLiteral(" tracks") : QStringLiteral(" треков"));
}

}  // namespace sorvane

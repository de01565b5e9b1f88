/*
 * Turns a call for a page, sheet or dialog into signals on one shared object; no screen is opened
 * here, and the outcome depends on who is connected. A request passes through note(), which emits
 * the general requested signal and logs if the specific signal has no listener, and then that
 * specific signal goes out with the arguments. Signals are tied to destinations by name: note()
 * looks them up by signature text, while requestSignals() and destinationSignals() find them
 * through the meta-object by their "Requested" ending. A renamed signal, changed argument type or
 * new destination must therefore be carried through these strings, the enum keys and
 * destinationTitle() together.
 */
#include "navigation_service.h"

#include "core/platform/qml_singleton.h"

#include "ui/theme/shell_language.h"
#include "ui/shell/track_value.h"

#include <QDebug>
#include <QJSEngine>
#include <QMetaEnum>

namespace sorvane {

// Built on the first call and kept until the program exits. The constructor is private, so C++
// callers have to come through here.
NavigationService& NavigationService::instance() {
    static NavigationService service;
    return service;
}

// QML gets the object that instance() returns, so requests from QML and from C++ reach the same
// listeners.
NavigationService* NavigationService::create(QQmlEngine*, QJSEngine*) {
    return qmlSingleton(&instance());
}

// Must run before the caller emits its own signal, since this is what puts requested first. It
// only observes: with no listener it writes the log line and returns, and the caller still emits.
void NavigationService::note(Destination destination, const char* signalName) {
    Q_EMIT requested(destination);
    // The lookup needs the normalized signature, without const or reference: searchRequested(const
    // QString& query) is "searchRequested(QString)". A string that matches no signal gives -1, and
    // the check below is then skipped without a message.
    const int index = metaObject()->indexOfSignal(signalName);
    // Tests the specific signal only, so a listener on requested does not count as an answer.
    if (index >= 0 && !isSignalConnected(metaObject()->method(index)))
        qDebug().noquote() << "[Navigation] Nobody answers" << QMetaEnum::fromType<Destination>().valueToKey(destination);
}

// Each method announces the request, then emits its own signal with the typed arguments.
void NavigationService::openHome() {
    note(Home, "homeRequested()");
    Q_EMIT homeRequested();
}
void NavigationService::openSearch(const QString& query) {
    note(Search, "searchRequested(QString)");
    Q_EMIT searchRequested(query);
}
void NavigationService::openLibrary() {
    note(Library, "libraryRequested()");
    Q_EMIT libraryRequested();
}
void NavigationService::openNowPlaying() {
    note(NowPlaying, "nowPlayingRequested()");
    Q_EMIT nowPlayingRequested();
}
void NavigationService::closeNowPlaying() {
    // Closing is announced under the same destination as opening, so a listener on requested
    // cannot tell the two apart. The signal name passed here still makes the listener check look
    // at the closing signal.
    note(NowPlaying, "closeNowPlayingRequested()");
    Q_EMIT closeNowPlayingRequested();
}
void NavigationService::openArtist(const QString& name, const QVariant& artist, TrackSource source, qint64 artistId) {
    // Types are spelled as in the signal's declaration, namespace included, because moc records
    // them as written there; a bare TrackSource would not be found.
    note(Artist, "artistRequested(QString,QVariant,sorvane::TrackSource,qint64)");
    Q_EMIT artistRequested(name, artist, source, artistId);
}
void NavigationService::openSoundCloudPlaylist(const sorvane::SoundCloudPlaylist& playlist) {
    note(SoundCloudPlaylist, "soundCloudPlaylistRequested(sorvane::SoundCloudPlaylist)");
    Q_EMIT soundCloudPlaylistRequested(playlist);
}
// Callable from C++ only: it is not invokable, and the request's loadTracks is a C++ function that
// is not exposed as a property.
void NavigationService::openServicePlaylist(const ServicePlaylistRequest& request) {
    note(ServicePlaylist, "servicePlaylistRequested(sorvane::ServicePlaylistRequest)");
    Q_EMIT servicePlaylistRequested(request);
}
void NavigationService::openSettings(const QString& section) {
    note(Settings, "settingsRequested(QString)");
    Q_EMIT settingsRequested(section);
}

void NavigationService::showQueue() {
    note(Queue, "queueRequested()");
    Q_EMIT queueRequested();
}
void NavigationService::showSpeedAndSleepTimer() {
    note(SpeedAndSleepTimer, "speedAndSleepTimerRequested()");
    Q_EMIT speedAndSleepTimerRequested();
}
void NavigationService::showEqualizer() {
    note(Equalizer, "equalizerRequested()");
    Q_EMIT equalizerRequested();
}
void NavigationService::showComments(const Track& track) {
    note(Comments, "commentsRequested(sorvane::Track)");
    Q_EMIT commentsRequested(track);
}
void NavigationService::showDownloadQueue() {
    note(DownloadQueue, "downloadQueueRequested()");
    Q_EMIT downloadQueueRequested();
}
void NavigationService::showLyricsSettings() {
    note(LyricsSettings, "lyricsSettingsRequested()");
    Q_EMIT lyricsSettingsRequested();
}

void NavigationService::showPlatformSwitcher(const Track& track) {
    note(PlatformSwitcher, "platformSwitcherRequested(sorvane::Track)");
    Q_EMIT platformSwitcherRequested(track);
}
void NavigationService::showAddToPlaylist(const Track& track) {
    note(AddToPlaylist, "addToPlaylistRequested(sorvane::Track)");
    Q_EMIT addToPlaylistRequested(track);
}
void NavigationService::showAccountSignIn() {
    note(AccountSignIn, "accountSignInRequested()");
    Q_EMIT accountSignInRequested();
}
void NavigationService::showAccountProfile() {
    note(AccountProfile, "accountProfileRequested()");
    Q_EMIT accountProfileRequested();
}
// Listeners on requested learn only that some service sign-in was asked for; which service travels
// in the specific signal alone.
void NavigationService::showServiceSignIn(SignInService service) {
    note(ServiceSignIn, "serviceSignInRequested(sorvane::NavigationService::SignInService)");
    Q_EMIT serviceSignInRequested(service);
}
void NavigationService::showCommunity() {
    note(Community, "communityRequested()");
    Q_EMIT communityRequested();
}
void NavigationService::showListeningRooms() {
    note(ListeningRooms, "listeningRoomsRequested()");
    Q_EMIT listeningRoomsRequested();
}
void NavigationService::showUserProfile(const QString& userId, const QVariantMap& user) {
    note(UserProfile, "userProfileRequested(QString,QVariantMap)");
    Q_EMIT userProfileRequested(userId, user);
}
void NavigationService::showHiddenPlaylists() {
    note(HiddenPlaylists, "hiddenPlaylistsRequested()");
    Q_EMIT hiddenPlaylistsRequested();
}
void NavigationService::showThemeCreator(const QString& themeId) {
    note(ThemeCreator, "themeCreatorRequested(QString)");
    Q_EMIT themeCreatorRequested(themeId);
}
void NavigationService::showThemeWorkshop() {
    note(ThemeWorkshop, "themeWorkshopRequested()");
    Q_EMIT themeWorkshopRequested();
}
void NavigationService::showCreatePlaylist() {
    note(CreatePlaylist, "createPlaylistRequested()");
    Q_EMIT createPlaylistRequested();
}
void NavigationService::showImportPlaylist() {
    note(ImportPlaylist, "importPlaylistRequested()");
    Q_EMIT importPlaylistRequested();
}

void NavigationService::showEditPlaylist(const QString& playlistId) {
    note(EditPlaylist, "editPlaylistRequested(QString)");
    Q_EMIT editPlaylistRequested(playlistId);
}
// A report, not a request: it skips note(), so requested is not emitted and a missing listener is
// not logged.
void NavigationService::reportPlaylistEdited(const QString& playlistId) { Q_EMIT playlistEdited(playlistId); }
void NavigationService::showAddTracksToPlaylist(const TrackList& tracks, const QString& defaultTitle) {
    QVariantList values;
    values.reserve(tracks.size());
    // The signal carries a QVariantList, so each Track is wrapped on its own. Order and duplicates
    // are kept, and an empty list is still sent on.
    for (const Track& t : tracks) values.append(QVariant::fromValue(t));
    note(AddTracksToPlaylist, "addTracksToPlaylistRequested(QVariantList,QString)");
    Q_EMIT addTracksToPlaylistRequested(values, defaultTitle);
}

// When the value yields no track, nothing is emitted, not even requested. Otherwise the typed
// method does the rest.
void NavigationService::showCommentsFor(const QVariant& track) {
    if (auto t = trackFromValue(track)) showComments(*t);
}
void NavigationService::showPlatformSwitcherFor(const QVariant& track) {
    if (auto t = trackFromValue(track)) showPlatformSwitcher(*t);
}
void NavigationService::showAddToPlaylistFor(const QVariant& track) {
    if (auto t = trackFromValue(track)) showAddToPlaylist(*t);
}

QString NavigationService::destinationTitle(Destination destination, bool english) {
    // The literals hold Cyrillic text in UTF-8, hence fromUtf8 rather than a Latin-1 conversion.
    auto pick = [english](const char* ru, const char* en) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ru);
    };
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a destination added without a title.
    switch (destination) {
    case Home: return pick("Главная", "Home");
    case Search: return pick("Поиск", "Search");
    case Library: return pick("Медиатека", "Library");
    case NowPlaying: return pick("Плеер", "Player");
    case Artist: return pick("Страница исполнителя", "Artist page");
    case SoundCloudPlaylist: return pick("Плейлист SoundCloud", "SoundCloud playlist");
    case ServicePlaylist: return pick("Страница плейлиста", "Playlist page");
    case Settings: return pick("Настройки", "Settings");
    case Queue: return pick("Очередь", "Queue");
    case SpeedAndSleepTimer: return pick("Скорость и таймер сна", "Speed and sleep timer");
    case Equalizer: return pick("Эквалайзер", "Equalizer");
    case Comments: return pick("Комментарии", "Comments");
    case DownloadQueue: return pick("Очередь загрузок", "Download Queue");
    case LyricsSettings: return pick("Настройки текста", "Lyrics settings");
    case PlatformSwitcher: return pick("Смена площадки", "Platform switcher");
    case AddToPlaylist: return pick("Добавление в плейлист", "Add to playlist");
    case AccountSignIn: return pick("Вход в Sorvane", "Sign in to Sorvane");
    case AccountProfile: return pick("Профиль", "Profile");
    case ServiceSignIn: return pick("Вход в сервис", "Service sign-in");
    case Community: return pick("Сообщество", "Community");
    case ListeningRooms: return pick("Комнаты совместного прослушивания", "Listening rooms");
    case UserProfile: return pick("Профиль пользователя", "User profile");
    case HiddenPlaylists: return pick("Скрытые плейлисты", "Hidden playlists");
    case CreatePlaylist: return pick("Новый плейлист", "New playlist");
    case ImportPlaylist: return pick("Импорт плейлиста", "Import playlist");
    case EditPlaylist: return pick("Редактирование плейлиста", "Edit playlist");
    case AddTracksToPlaylist: return pick("Добавление треков в плейлист", "Add tracks to playlist");
    case ThemeCreator: return pick("Конструктор тем", "Theme Creator");
    case ThemeWorkshop: return pick("Мастерская тем", "Theme Workshop");
    }
    // Reached only by a number outside the enum, such as one made by a cast; the title is then a
    // null string.
    return {};
}

// The language is read at the time of the call, so a text already handed out does not follow a
// later switch. In English, Queue gives "Not built yet: Queue".
QString NavigationService::notBuiltText(Destination destination) const {
    return notBuiltTextFor(destinationTitle(destination, ShellLanguage::instance().isEn()));
}

// The title is inserted as given, so the caller supplies it in the current language.
QString NavigationService::notBuiltTextFor(const QString& title) const {
    return ShellLanguage::instance().isEn() ? QStringLiteral("Not built yet: %1").arg(title)
                                            : QStringLiteral("Ещё не готово: %1").arg(title);
}

// Shows nothing itself; it passes the destination and the finished text to listeners.
void NavigationService::answerNotBuilt(Destination destination) {
    Q_EMIT notBuiltAnswered(destination, notBuiltText(destination));
}

QList<QMetaMethod> NavigationService::requestSignals() {
    QList<QMetaMethod> out;
    const QMetaObject& mo = staticMetaObject;
    // Starting at methodOffset() leaves out what QObject declares, such as destroyed.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        // The comparison is case-sensitive, which keeps the general requested signal out;
        // notBuiltAnswered and playlistEdited lack the ending.
        if (m.methodType() == QMetaMethod::Signal && m.name().endsWith("Requested")) out.append(m);
    }
    return out;
}

// The result is shorter than requestSignals(): closeNowPlayingRequested becomes "CloseNowPlaying",
// which is not a Destination key, so it is left out.
QList<QPair<QMetaMethod, NavigationService::Destination>> NavigationService::destinationSignals() {
    // A signal's name without "Requested", first letter raised, is its destination's key.
    QList<QPair<QMetaMethod, Destination>> out;
    const QMetaEnum destinations = QMetaEnum::fromType<Destination>();
    for (const QMetaMethod& m : requestSignals()) {
        QByteArray name = m.name();
        // sizeof counts the terminating zero, so 10 - 1 = 9 characters go: "homeRequested" becomes
        // "home", then "Home", which is key 0.
        name.chop(int(sizeof("Requested") - 1));
        // Needs at least one character before "Requested", which holds for the signals declared in
        // this class.
        name[0] = char(QChar::toUpper(uint(name[0])));
        bool ok = false;
        const int value = destinations.keyToValue(name.constData(), &ok);
        if (ok) out.append({m, Destination(value)});
    }
    return out;
}

// Returns signal names such as "queueRequested", not destination keys, and includes
// closeNowPlayingRequested. One connection from anywhere is enough to count as answered.
QStringList NavigationService::unansweredDestinations() const {
    QStringList out;
    for (const QMetaMethod& signal : requestSignals()) {
        if (!isSignalConnected(signal)) out.append(QString::fromLatin1(signal.name()));
    }
    return out;
}

}  // namespace sorvane

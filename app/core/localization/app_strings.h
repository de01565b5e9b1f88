/*
 * Gives C++ code and views the same translated texts by two routes. C++ calls the static functions
 * directly, while views bind to properties of the one instance, whose READ functions are those
 * same statics. No text is stored: a property is computed when read, and the inherited changed
 * signal tells bindings to read it again. A new text for views therefore needs a declaration, a
 * definition and a property line with NOTIFY changed.
 */
#pragma once

#include "core/platform/observable_service.h"

#include <QObject>
#include <QString>

namespace sorvane {

// Texts that several screens share, each in both languages. Every member reads the language at the
// moment it is called. For views the same texts are properties that notify on a language change.
class AppStrings : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool isEn READ isEn NOTIFY changed)
    Q_PROPERTY(QString vocalParts READ vocalParts NOTIFY changed)
    Q_PROPERTY(QString vocalPartsOn READ vocalPartsOn NOTIFY changed)
    Q_PROPERTY(QString vocalPartsOff READ vocalPartsOff NOTIFY changed)
    Q_PROPERTY(QString fullLyrics READ fullLyrics NOTIFY changed)
    Q_PROPERTY(QString miniLyrics READ miniLyrics NOTIFY changed)
    Q_PROPERTY(QString equalizer READ equalizer NOTIFY changed)
    Q_PROPERTY(QString backgroundAudioCache READ backgroundAudioCache NOTIFY changed)
    Q_PROPERTY(QString backgroundAudioCacheSub READ backgroundAudioCacheSub NOTIFY changed)
    Q_PROPERTY(QString autoDownloadSection READ autoDownloadSection NOTIFY changed)
    Q_PROPERTY(QString autoDownloadOnPlay READ autoDownloadOnPlay NOTIFY changed)
    Q_PROPERTY(QString autoDownloadOnPlaySub READ autoDownloadOnPlaySub NOTIFY changed)
    Q_PROPERTY(QString refreshPlaylists READ refreshPlaylists NOTIFY changed)
    Q_PROPERTY(QString sortDefault READ sortDefault NOTIFY changed)
    Q_PROPERTY(QString sortTitle READ sortTitle NOTIFY changed)
    Q_PROPERTY(QString sortTrackCount READ sortTrackCount NOTIFY changed)
    Q_PROPERTY(QString signInYandex READ signInYandex NOTIFY changed)
    Q_PROPERTY(QString signInYouTube READ signInYouTube NOTIFY changed)
    Q_PROPERTY(QString manageVisibility READ manageVisibility NOTIFY changed)
    Q_PROPERTY(QString importViaLink READ importViaLink NOTIFY changed)
    Q_PROPERTY(QString createSorvanePlaylist READ createSorvanePlaylist NOTIFY changed)
    Q_PROPERTY(QString hidePlaylist READ hidePlaylist NOTIFY changed)
    Q_PROPERTY(QString downloadAll READ downloadAll NOTIFY changed)
    Q_PROPERTY(QString tabLikes READ tabLikes NOTIFY changed)
    Q_PROPERTY(QString tabPlaylists READ tabPlaylists NOTIFY changed)
    Q_PROPERTY(QString tabDownloaded READ tabDownloaded NOTIFY changed)
    Q_PROPERTY(QString tabLocalFiles READ tabLocalFiles NOTIFY changed)
    Q_PROPERTY(QString tabArtists READ tabArtists NOTIFY changed)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY changed)
    Q_PROPERTY(QString searchClear READ searchClear NOTIFY changed)
    Q_PROPERTY(QString searchPromptEmpty READ searchPromptEmpty NOTIFY changed)
    Q_PROPERTY(QString searchAllSources READ searchAllSources NOTIFY changed)
    Q_PROPERTY(QString searchSectionTracks READ searchSectionTracks NOTIFY changed)
    Q_PROPERTY(QString searchSectionArtists READ searchSectionArtists NOTIFY changed)
    Q_PROPERTY(QString searchSectionPlaylists READ searchSectionPlaylists NOTIFY changed)
    Q_PROPERTY(QString downloadQueue READ downloadQueue NOTIFY changed)
    Q_PROPERTY(QString downloadQueueEmpty READ downloadQueueEmpty NOTIFY changed)
    Q_PROPERTY(QString clearHistory READ clearHistory NOTIFY changed)
    Q_PROPERTY(QString networkFailure READ networkFailure NOTIFY changed)

public:
    // Needed for the properties and the changed signal, which require an object; the static
    // functions do not.
    static AppStrings& instance();

    // Asks LocaleService each time, so there is no second copy of the language to keep in step.
    static bool isEn();
    // The label exists bare and with each state written out, so a caller picks a whole text and
    // never joins a translated word to it.
    static QString vocalParts();
    static QString vocalPartsOn();
    static QString vocalPartsOff();
    static QString fullLyrics();
    static QString miniLyrics();
    static QString equalizer();
    static QString backgroundAudioCache();
    // The longer texts ending in Sub explain the option whose name they extend.
    static QString backgroundAudioCacheSub();
    static QString autoDownloadSection();
    static QString autoDownloadOnPlay();
    static QString autoDownloadOnPlaySub();
    static QString refreshPlaylists();
    // Labels only; the sorting itself is not done here.
    static QString sortDefault();
    static QString sortTitle();
    static QString sortTrackCount();
    static QString signInYandex();
    static QString signInYouTube();
    static QString manageVisibility();
    static QString importViaLink();
    static QString createSorvanePlaylist();
    static QString hidePlaylist();
    static QString downloadAll();
    // The pairs are not word for word: this one reads "Favorites" in English and "Лайки" in
    // Russian.
    static QString tabLikes();
    static QString tabPlaylists();
    static QString tabDownloaded();
    static QString tabLocalFiles();
    static QString tabArtists();
    static QString searchHint();
    static QString searchClear();
    static QString searchPromptEmpty();
    static QString searchAllSources();
    static QString searchSectionTracks();
    // Not interchangeable with tabArtists(): both read "Artists" in English, but the Russian texts
    // differ ("Артисты" here, "Исполнители" there).
    static QString searchSectionArtists();
    static QString searchSectionPlaylists();
    static QString downloadQueue();
    static QString downloadQueueEmpty();
    static QString clearHistory();
    // A service that did not answer, told apart from an answer that found nothing.
    static QString networkFailure();
    // A sign-in in the user's browser that never came back (cancelled, or the wait ran out).
    static QString browserSignInNotFinished();

    // Callable from views rather than a property because it takes an argument. A QML binding
    // tracks the properties it reads, not what a called function reads, so one that must follow a
    // language switch also has to read a notifying property such as isEn.
    Q_INVOKABLE static QString allFilter(int count);
    Q_INVOKABLE static QString hiddenCount(int count);
    // One Russian form for every count: no plural rules.
    Q_INVOKABLE static QString tracksCount(int count);

private:
    // Private, so instance() is the only way to get an object and the language signal is relayed
    // by just one.
    AppStrings();
    // English comes first here, but LocaleService::pick takes Russian first. Both parameters have
    // the same type, so the compiler does not notice a swap.
    static QString pick(QStringView english, QStringView russian);
};

}  // namespace sorvane

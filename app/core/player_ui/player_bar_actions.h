#pragma once

#include "core/models/track.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace sorvane {

class AudioPlayerService;
class SpotifyApi;
class YandexMusicApi;

// Where the player bar's artwork comes from.
struct ArtworkChoice {
    enum class Kind { LocalFile, Url, CustomCover, Placeholder };
    Kind kind = Kind::Placeholder;
    QString source;        // the file path or address
    bool customIsGif = false;
    // What shows when the file or address fails: the custom cover when a path is set.
    bool fallbackToCustom = false;
};

// The player bar's actions that reach other services: likes mirrored to the track's service, the
// dislike that skips, the copied track text and the artist page name.
class PlayerBarActions : public QObject {
    Q_OBJECT
public:
    explicit PlayerBarActions(QObject* parent = nullptr);
    ~PlayerBarActions() override;

    // The music service clients a like or dislike is mirrored through; any may be null.
    void setClients(YandexMusicApi* yandex, SpotifyApi* spotify);

    static QString copyText(const Track& track);
    static QString artistNameFor(const Track& track);
    static ArtworkChoice chooseArtwork(const Track& track, const QString& customCoverPath, bool customCoverOverrideAll);

    QCoro::Task<bool> toggleLike(Track track);
    // Completes with the new disliked state; when it is now disliked and `stillShown` answers true,
    // the player skips to the next track.
    QCoro::Task<bool> toggleDislike(Track track, AudioPlayerService* player, std::function<bool()> stillShown);

private:
    class YandexSync;
    class SpotifySync;
    std::unique_ptr<YandexSync> m_yandex;
    std::unique_ptr<SpotifySync> m_spotify;
};

}  // namespace sorvane

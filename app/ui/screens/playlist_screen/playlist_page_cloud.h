#pragma once

#include "core/models/track.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace sorvane {

// What the playlist pages need of the product's account and the user's cloud and offline playlists.
// The application's implementation reads the account and cloud playlist services; tests hand in theirs.
class PlaylistPageCloud : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A signed-in account (user and token): publishing needs one.
    virtual bool isSignedIn() const = 0;
    // The id of the first own playlist (offline ones first) with exactly this title.
    virtual std::optional<QString> ownPlaylistId(const QString& title) const = 0;
    // A public cloud playlist of the tracks' streaming tracks; true when the service made one.
    virtual QCoro::Task<bool> publish(QString title, QString description, QString coverUrl, TrackList tracks) = 0;
    // The service's last error text, empty when none.
    virtual QString errorText() const = 0;
    // A picked image as the own playlist's cover; the service keeps a file's path on this computer.
    virtual QCoro::Task<bool> setCover(QString playlistId, QString path) = 0;
    virtual QCoro::Task<bool> deletePlaylist(QString playlistId) = 0;

    using Factory = std::function<PlaylistPageCloud*()>;
    // Tests install their own; null restores the application's.
    static void setFactory(Factory factory);
    static PlaylistPageCloud* make();

Q_SIGNALS:
    // The own playlists or the sign-in changed.
    void changed();
};

}  // namespace sorvane

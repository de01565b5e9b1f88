#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

namespace sorvane {

class FavoritesManager;

// The liked and disliked flags of one track, notifying only when one of them flips (the liked-tracks
// store notifies on every change of any track).
class TrackLikeState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString trackId READ trackId WRITE setTrackId NOTIFY trackIdChanged)
    Q_PROPERTY(bool liked READ liked NOTIFY likedChanged)
    Q_PROPERTY(bool disliked READ disliked NOTIFY dislikedChanged)

public:
    explicit TrackLikeState(QObject* parent = nullptr);
    explicit TrackLikeState(FavoritesManager* store, QObject* parent = nullptr);

    QString trackId() const { return m_trackId; }
    void setTrackId(const QString& id);
    bool liked() const { return m_liked; }
    bool disliked() const { return m_disliked; }

Q_SIGNALS:
    void trackIdChanged();
    void likedChanged();
    void dislikedChanged();

private:
    void refresh();

    FavoritesManager* m_store;
    QString m_trackId;
    bool m_liked = false;
    bool m_disliked = false;
};

}  // namespace sorvane

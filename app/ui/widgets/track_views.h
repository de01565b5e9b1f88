#pragma once

#include "core/models/track.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace sorvane {

class AudioPlayerService;

// What the track rows, cards and artist lines read of the player, the likes and the offline store,
// and the actions they run. Tracks come from QML as the Track gadget (a plain map with the same
// fields serves too). Views re-read the single values they show when the matching revision or the
// player's current id changes, so a position update rebuilds nothing.
class TrackViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentTrackId READ currentTrackId NOTIFY playerChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playerChanged)
    Q_PROPERTY(int likesRevision READ likesRevision NOTIFY likesChanged)
    Q_PROPERTY(int offlineRevision READ offlineRevision NOTIFY offlineChanged)
    Q_PROPERTY(int localRevision READ localRevision NOTIFY localChanged)
    // The player-layout setting of the explicit badge.
    Q_PROPERTY(bool showExplicitBadge READ showExplicitBadge NOTIFY playerChanged)

public:
    static TrackViews* create(QQmlEngine*, QJSEngine*);
    static TrackViews& instance();

    QString currentTrackId() const { return m_currentId; }
    bool isPlaying() const { return m_playing; }
    int likesRevision() const { return m_likesRevision; }
    int offlineRevision() const { return m_offlineRevision; }
    int localRevision() const { return m_localRevision; }
    bool showExplicitBadge() const;

    static std::optional<Track> toTrack(const QVariant& value);
    static TrackList toTracks(const QVariantList& values);

    // The artist line: [{text, separator, position}] in order.
    Q_INVOKABLE QVariantList artistPieces(const QVariant& track) const;
    Q_INVOKABLE QStringList artistNames(const QVariant& track) const;
    Q_INVOKABLE QString compactCount(double count) const;
    Q_INVOKABLE QVariantMap artworkHeaders(const QVariant& track) const;
    Q_INVOKABLE QString localArtworkUrl(const QVariant& track) const;
    Q_INVOKABLE bool isSoundCloudVerified(const QVariant& track) const;

    Q_INVOKABLE bool isLiked(const QString& id) const;
    Q_INVOKABLE bool isDownloaded(const QString& id) const;
    Q_INVOKABLE bool isDownloading(const QString& id) const;
    Q_INVOKABLE double downloadProgress(const QString& id) const;
    Q_INVOKABLE bool isLocalListed(const QVariant& track) const;

    // A row's tap (pauses or resumes the current track) and a card's click (always plays).
    Q_INVOKABLE void tapRow(const QVariant& track, const QVariantList& queue, int index);
    Q_INVOKABLE void play(const QVariant& track, const QVariantList& queue, int index);
    Q_INVOKABLE void addToQueue(const QVariant& track);
    Q_INVOKABLE void toggleLike(const QVariant& track);
    Q_INVOKABLE void addToPlaylist(const QVariant& track);
    // A tap on a name of the artist line.
    Q_INVOKABLE void openArtistAt(const QVariant& track, const QString& name, int position);

    // The row menu's entries: [{id, text, icon, color}].
    Q_INVOKABLE QVariantList menuItems(bool isDownloaded, bool isLocalListed, const QStringList& names) const;
    // Runs a menu entry; `row` is the view that asked, its final snack bar shows only while it lives.
    Q_INVOKABLE void handleAction(const QVariant& track, const QString& id, const QStringList& names,
                                  bool isDownloaded, QObject* row);

    // Texts that depend only on the title and the language.
    static QString addedToQueueText(const QString& title, bool english);

    // The player the views follow (the service tree builds it late).
    Q_INVOKABLE void refreshPlayer();

Q_SIGNALS:
    void playerChanged();
    void likesChanged();
    void offlineChanged();
    void localChanged();
    // A floating snack bar; `replace` removes the visible ones first.
    void snackBar(const QString& text, int durationMs, bool replace);

private:
    TrackViews();
    void attachPlayer(AudioPlayerService* player);
    void readPlayer();
    bool english() const;

    QPointer<AudioPlayerService> m_player;
    QMetaObject::Connection m_trackConnection;
    QMetaObject::Connection m_playingConnection;
    QString m_currentId;
    bool m_playing = false;
    int m_likesRevision = 0;
    int m_offlineRevision = 0;
    int m_localRevision = 0;
};

}  // namespace sorvane

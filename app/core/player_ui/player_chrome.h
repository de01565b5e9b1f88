#pragma once

#include "core/models/track.h"

#include "core/platform/observable_service.h"
#include "core/player/audio_player_service.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <optional>

namespace sorvane {



// What the player views follow of the player (watchPlayerChrome): the current track, the playing,
// buffering, shuffle and repeat flags, volume, duration, queue length and the first queue item. It
// notifies only when one of them differs from the last record, so the many position updates of the
// player never reach the views that read it. Its actions call the player.
class PlayerChrome : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(sorvane::AudioPlayerService* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY changed)
    Q_PROPERTY(sorvane::Track track READ track NOTIFY changed)
    Q_PROPERTY(QString trackId READ trackId NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY changed)
    Q_PROPERTY(bool isShuffle READ isShuffle NOTIFY changed)
    Q_PROPERTY(bool isRepeatOne READ isRepeatOne NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(int queueLength READ queueLength NOTIFY changed)
    Q_PROPERTY(QString firstQueueItemId READ firstQueueItemId NOTIFY changed)
    // How many times the record changed (each is one rebuild of the reading views).
    Q_PROPERTY(int notifyCount READ notifyCount NOTIFY changed)

public:
    struct Record {
        std::optional<Track> track;
        bool isPlaying = false;
        bool isBuffering = false;
        bool isShuffle = false;
        bool isRepeatOne = false;
        double volume = 0;
        qint64 durationMs = 0;
        int queueLength = 0;
        std::optional<Track> firstQueueItem;
        bool operator==(const Record&) const = default;
    };

    explicit PlayerChrome(QObject* parent = nullptr);
    ~PlayerChrome() override;

    AudioPlayerService* player() const { return m_player; }
    void setPlayer(AudioPlayerService* player);

    const Record& record() const { return m_record; }
    bool hasTrack() const { return m_record.track.has_value(); }
    Track track() const { return m_record.track.value_or(Track{}); }
    QString trackId() const { return m_record.track ? m_record.track->id : QString(); }
    bool isPlaying() const { return m_record.isPlaying; }
    bool isBuffering() const { return m_record.isBuffering; }
    bool isShuffle() const { return m_record.isShuffle; }
    bool isRepeatOne() const { return m_record.isRepeatOne; }
    double volume() const { return m_record.volume; }
    qint64 durationMs() const { return m_record.durationMs; }
    int queueLength() const { return m_record.queueLength; }
    QString firstQueueItemId() const { return m_record.firstQueueItem ? m_record.firstQueueItem->id : QString(); }
    int notifyCount() const { return m_notifyCount; }

    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void toggleShuffle();
    Q_INVOKABLE void toggleRepeat();
    Q_INVOKABLE void setVolume(double volume);

Q_SIGNALS:
    void playerChanged();

private:
    void refresh();
    static Record read(const AudioPlayerService* player);

    QPointer<AudioPlayerService> m_player;
    QList<QMetaObject::Connection> m_connections;
    Record m_record;
    int m_notifyCount = 0;
};

}  // namespace sorvane

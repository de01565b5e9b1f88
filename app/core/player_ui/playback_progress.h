#pragma once

#include "core/platform/observable_service.h"
#include "core/player/audio_player_service.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

namespace sorvane {



// The one reader of the playback position (PlaybackProgressBuilder): it follows the triple of
// position, duration and playing flag and notifies only when that triple differs, so only the views
// that read it rebuild on position updates.
class PlaybackProgress : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(sorvane::AudioPlayerService* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY changed)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(int notifyCount READ notifyCount NOTIFY changed)

public:
    explicit PlaybackProgress(QObject* parent = nullptr);
    ~PlaybackProgress() override;

    AudioPlayerService* player() const { return m_player; }
    void setPlayer(AudioPlayerService* player);

    qint64 positionMs() const { return m_positionMs; }
    qint64 durationMs() const { return m_durationMs; }
    bool isPlaying() const { return m_isPlaying; }
    double progress() const;
    QString positionText() const;
    QString durationText() const;
    int notifyCount() const { return m_notifyCount; }

    // The player bar's seek: fraction × duration, cut to whole milliseconds.
    Q_INVOKABLE void seekFraction(double fraction);
    // The now-playing timeline's seek: rounded to whole milliseconds.
    Q_INVOKABLE void seekFractionRounded(double fraction);

Q_SIGNALS:
    void playerChanged();

private:
    void refresh();

    QPointer<AudioPlayerService> m_player;
    QList<QMetaObject::Connection> m_connections;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    bool m_isPlaying = false;
    int m_notifyCount = 0;
};

}  // namespace sorvane

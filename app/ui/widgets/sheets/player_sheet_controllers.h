#pragma once

#include "core/models/soundcloud_comment.h"
#include "core/models/track.h"
#include "core/player_ui/hold_repeater.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace sorvane {

class AudioPlayerService;
class EqualizerService;
class OfflineManager;

// Where a popover sits in a window of a given size; the views bind their anchors to these.
class PlayerSheetLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static PlayerSheetLayout* create(QQmlEngine*, QJSEngine*) { return new PlayerSheetLayout; }
    // {right, bottom, maxWidth, maxHeight}
    Q_INVOKABLE QVariantMap equalizer(double width, double height) const;
    // {topRight, top, right, bottom, maxWidth, maxHeight}
    Q_INVOKABLE QVariantMap downloadQueue(double width, double height) const;
    Q_INVOKABLE bool commentsAsSideSheet(double width) const;
};

// The queue sheet: the player's queue as rows, and every change made through the player.
class QueueSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvane::AudioPlayerService* player READ player WRITE setPlayer NOTIFY playerChanged)
    // {id, title, artist, artworkUrl, localArtworkPath, hitmo, current, track}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)

public:
    explicit QueueSheetController(QObject* parent = nullptr);

    AudioPlayerService* player() const { return m_player; }
    void setPlayer(AudioPlayerService* player);
    QVariantList rows() const { return m_rows; }
    int count() const { return static_cast<int>(m_rows.size()); }
    int currentIndex() const;
    bool isPlaying() const;
    QString countText() const;

    // The current row pauses or resumes; another row plays its entry with the queue unchanged.
    Q_INVOKABLE void tap(int index);
    Q_INVOKABLE void remove(int index);
    // A drop of the row dragged from `from` at `to`; a drop on its own place calls nothing.
    Q_INVOKABLE bool move(int from, int to);
    Q_INVOKABLE void toggleLike(int index);
    // Answers the snack bar's text.
    Q_INVOKABLE QString dislike(int index);
    Q_INVOKABLE QString shuffle();
    Q_INVOKABLE void clear();
    Q_INVOKABLE QVariantList tracks() const;

Q_SIGNALS:
    void playerChanged();
    void changed();

private:
    void rebuild();

    QPointer<AudioPlayerService> m_player;
    QMetaObject::Connection m_playerConnection;
    QVariantList m_rows;
};

// The speed and sleep-timer popover: the player's rate and timer, the sheet's own tab and minutes,
// and the hold-to-repeat step buttons.
class SpeedSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvane::AudioPlayerService* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(int customMinutes READ customMinutes NOTIFY customMinutesChanged)
    Q_PROPERTY(double rate READ rate NOTIFY changed)
    Q_PROPERTY(int bpm READ bpm NOTIFY changed)
    Q_PROPERTY(QString rateText READ rateText NOTIFY changed)
    Q_PROPERTY(bool timerActive READ timerActive NOTIFY changed)
    Q_PROPERTY(bool stopAtEndOfTrack READ stopAtEndOfTrack NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    // [{name, caption, rate, highlighted}]
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)

public:
    explicit SpeedSheetController(QObject* parent = nullptr);
    ~SpeedSheetController() override;

    AudioPlayerService* player() const { return m_player; }
    void setPlayer(AudioPlayerService* player);
    int tab() const { return m_tab; }
    void setTab(int tab);
    int customMinutes() const { return m_minutes; }
    double rate() const;
    int bpm() const;
    QString rateText() const;
    bool timerActive() const;
    bool stopAtEndOfTrack() const;
    QString remainingText() const;
    QVariantList presets() const;

    Q_INVOKABLE bool canStepBpm(int direction) const;
    Q_INVOKABLE bool canStepMinutes(int direction) const;
    // Press and release of a step button ("bpm" or "minutes", direction -1 or +1).
    Q_INVOKABLE void pressStep(const QString& kind, int direction);
    Q_INVOKABLE void releaseStep();
    // Each opening starts at 20 minutes.
    Q_INVOKABLE void resetMinutes();
    Q_INVOKABLE void setBpm(double bpm);
    Q_INVOKABLE void applyPreset(double rate);
    Q_INVOKABLE void rememberRate();
    Q_INVOKABLE void startSleepTimer(int minutes);
    Q_INVOKABLE void startAtEndOfTrack();
    Q_INVOKABLE void cancelSleepTimer();

    HoldRepeater& repeater() { return m_repeater; }

Q_SIGNALS:
    void playerChanged();
    void changed();
    void tabChanged();
    void customMinutesChanged();

private:
    void stepBpm(int direction);
    void stepMinutes(int direction);

    QPointer<AudioPlayerService> m_player;
    QMetaObject::Connection m_playerConnection;
    int m_tab = 0;
    int m_minutes = 20;
    HoldRepeater m_repeater;
};

// The equalizer popover over the equalizer service.
class EqualizerSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QVariantList bands READ bands NOTIFY changed)
    // [{label, gain, standsOut, frequency}]
    Q_PROPERTY(QVariantList bandRows READ bandRows NOTIFY changed)
    // [{name, shownName, highlighted}]
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
    Q_PROPERTY(double bassBoost READ bassBoost NOTIFY changed)
    Q_PROPERTY(double reverb READ reverb NOTIFY changed)
    Q_PROPERTY(QString bassBoostText READ bassBoostText NOTIFY changed)
    Q_PROPERTY(QString reverbText READ reverbText NOTIFY changed)

public:
    explicit EqualizerSheetController(QObject* parent = nullptr);
    // The service to show (tests); the process-wide one by default.
    explicit EqualizerSheetController(EqualizerService* service, QObject* parent = nullptr);

    bool enabled() const;
    QVariantList bands() const;
    QVariantList bandRows() const;
    QVariantList presets() const;
    double bassBoost() const;
    double reverb() const;
    QString bassBoostText() const;
    QString reverbText() const;

    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void applyPreset(int index);
    Q_INVOKABLE void setBand(int index, double gain);
    Q_INVOKABLE void setBassBoost(double level);
    Q_INVOKABLE void setReverb(double level);
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void changed();

private:
    EqualizerService* m_service;
};

// The comments sheet: one load of a SoundCloud track's first 50 comments, sorted for showing.
class CommentsSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant track READ trackVariant WRITE setTrackVariant NOTIFY trackChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool byTimestamp READ byTimestamp NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // [{author, letter, avatarUrl, body, timestamp, timestampText, timeAgo}]
    Q_PROPERTY(QVariantList comments READ comments NOTIFY changed)

public:
    using Loader = std::function<QCoro::Task<QList<SoundCloudComment>>(qint64 numericId)>;

    explicit CommentsSheetController(QObject* parent = nullptr);
    ~CommentsSheetController() override;

    // The comments' source for every sheet (tests); the service tree's SoundCloud client otherwise.
    static void setLoaderOverride(Loader loader);

    Track track() const { return m_track; }
    QVariant trackVariant() const { return QVariant::fromValue(m_track); }
    void setTrackVariant(const QVariant& track);
    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    bool byTimestamp() const { return m_byTimestamp; }
    int count() const { return static_cast<int>(m_comments.size()); }
    QVariantList comments() const;
    QList<SoundCloudComment> sortedComments() const;

    // Comments exist for SoundCloud tracks only: another track's numeric id is a hash.
    static bool offersComments(const Track& track);
    Q_INVOKABLE void load();
    Q_INVOKABLE void toggleOrder();
    Q_INVOKABLE void seek(qint64 positionMs);

Q_SIGNALS:
    void trackChanged();
    void changed();

private:
    QCoro::Task<> runLoad();

    Track m_track;
    bool m_hasTrack = false;
    bool m_loading = true;
    QString m_error;
    bool m_byTimestamp = true;
    QList<SoundCloudComment> m_comments;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The download queue popover: the offline store's tasks as rows, and its actions.
class DownloadQueueSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{trackId, title, artist, artworkUrl, source, status, progress, percent, error, statusText}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)

public:
    explicit DownloadQueueSheetController(QObject* parent = nullptr);
    explicit DownloadQueueSheetController(OfflineManager* store, AudioPlayerService* player = nullptr,
                                          QObject* parent = nullptr);

    QVariantList rows() const;
    int activeCount() const;
    QString subtitle() const;
    QString footer() const;

    // Each answers the snack bar's text that says what it did.
    Q_INVOKABLE QString stopAll();
    Q_INVOKABLE QString clearFinished();
    Q_INVOKABLE void cancel(const QString& trackId);
    Q_INVOKABLE void play(const QString& trackId);
    Q_INVOKABLE void retry(const QString& trackId);

    static QString statusName(int status);

Q_SIGNALS:
    void changed();

private:
    AudioPlayerService* player() const;
    OfflineManager* m_store;
    QPointer<AudioPlayerService> m_player;
};

}  // namespace sorvane

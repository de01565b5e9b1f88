#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

namespace sorvane {

// Total listening time (a one-second ticker while the player plays) and the profile's favourite
// artist and track, all kept on this computer.
class ListeningStatsService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(qint64 listeningSeconds READ listeningSeconds NOTIFY changed)
    Q_PROPERTY(QString favoriteArtist READ favoriteArtist NOTIFY changed)
    Q_PROPERTY(QString favoriteTrack READ favoriteTrack NOTIFY changed)
    Q_PROPERTY(QString formattedListeningTime READ formattedListeningTime NOTIFY changed)

public:
    static ListeningStatsService& instance();

    // Reads the stored values once and starts the ticker; later calls do nothing.
    QCoro::Task<> init();
    bool isInitialized() const { return m_initialized; }

    qint64 listeningSeconds() const { return m_seconds; }
    QString favoriteArtist() const { return m_favoriteArtist; }
    QString favoriteTrack() const { return m_favoriteTrack; }
    bool hasFavoriteArtist() const { return !m_favoriteArtist.trimmed().isEmpty(); }
    bool hasFavoriteTrack() const { return !m_favoriteTrack.trimmed().isEmpty(); }

    QCoro::Task<> setFavoriteArtist(QString text);
    QCoro::Task<> setFavoriteTrack(QString text);

    // In the interface language.
    QString formattedListeningTime() const;
    static QString formatListeningTime(qint64 seconds, bool english);

    // One tick of the ticker (public for tests): counts a second when the player plays.
    void tick();
    // Writes the listening seconds now (the ticker writes every few seconds).
    void flush();
    // Back to the state before init (a new process in tests).
    void reset();

private:
    ListeningStatsService();

    bool m_initialized = false;
    qint64 m_seconds = 0;
    int m_unsaved = 0;
    QString m_favoriteArtist;
    QString m_favoriteTrack;
    QTimer m_ticker;
};

}  // namespace sorvane

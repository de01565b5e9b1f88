#pragma once

#include "core/models/track.h"
#include "core/models/track_source.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class AudioPlayerService;

// The platform switcher's state: the track it was opened for, the platform searched, the last
// results or error, and the stream relay of the player. A search raises the generation; only the
// answer of the newest search is applied.
class PlatformSwitcherController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant track READ trackValue NOTIFY trackChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY trackChanged)
    Q_PROPERTY(int trackSource READ trackSource NOTIFY trackChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int targetPlatform READ targetPlatform NOTIFY changed)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(int searchGeneration READ searchGeneration NOTIFY changed)
    // The player's relay source, -1 while every track plays from its own.
    Q_PROPERTY(int relaySource READ relaySource NOTIFY relayChanged)

public:
    static constexpr int kSearchLimit = 15;
    // Searches one platform; the service tree's clients unless a test hands in its own.
    using SearchFunction = std::function<QCoro::Task<TrackList>(TrackSource, QString, int)>;

    explicit PlatformSwitcherController(QObject* parent = nullptr);
    ~PlatformSwitcherController() override;

    static void setSearchFunction(SearchFunction search);
    static QCoro::Task<TrackList> searchServiceTree(TrackSource platform, QString query, int limit);
    // The player the switcher plays through and relays on; the process's one when not set.
    void setPlayer(AudioPlayerService* player);

    // The query for another service: artist and title without video tags and "- Topic".
    static QString cleanQuery(const QString& artist, const QString& title);
    static QString platformName(TrackSource source);
    // Two-digit minutes and seconds.
    Q_INVOKABLE static QString formatLength(qint64 ms);
    Q_INVOKABLE QString platformLabel(int source) const { return platformName(static_cast<TrackSource>(source)); }

    // Starts the dialog for `track` (a Track or a map of its fields): the query, the platform and the
    // first search.
    Q_INVOKABLE void open(const QVariant& track);
    void open(const Track& track);
    Q_INVOKABLE void runSearch();
    // A chip other than the target makes it the target and searches it.
    Q_INVOKABLE void choosePlatform(int source);
    // Plays the result at `index` alone and asks the dialog to close.
    Q_INVOKABLE void selectResult(int index);
    Q_INVOKABLE void setRelay(int source);
    // The dialog closed: an answer still on its way is dropped.
    Q_INVOKABLE void dismiss();

    QVariant trackValue() const { return QVariant::fromValue(m_track); }
    QString subtitle() const;
    int trackSource() const { return static_cast<int>(m_track.source); }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    int targetPlatform() const { return static_cast<int>(m_target); }
    bool isSearching() const { return m_isSearching; }
    QVariantList results() const;
    const TrackList& resultTracks() const { return m_results; }
    QString error() const { return m_error; }
    int searchGeneration() const { return m_generation; }
    int relaySource() const;

Q_SIGNALS:
    void trackChanged();
    void queryChanged();
    void changed();
    void relayChanged();
    void closeRequested();
    // The floating note after a switch, in the language of the moment of the choice.
    void switched(const QString& text);

private:
    QCoro::Task<> search(QString query, int generation);
    AudioPlayerService* player() const;

    Track m_track;
    QString m_query;
    TrackSource m_target = TrackSource::youtube;
    bool m_isSearching = false;
    TrackList m_results;
    QString m_error;
    int m_generation = 0;
    QPointer<AudioPlayerService> m_player;
    QMetaObject::Connection m_playerConnection;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sorvane

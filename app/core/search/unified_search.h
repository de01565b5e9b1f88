#pragma once

#include "core/models/soundcloud_user.h"
#include "core/models/track.h"
#include "core/models/track_source.h"
#include "core/platform/observable_service.h"
#include "core/search/search_backend.h"
#include "core/search/unified_search_playlist.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace sorvane {

// The state behind the search screen: one text field searched across every service, or one chosen
// service, kept as four result lists. Typing waits 400 ms of quiet; each search takes a generation,
// and whatever arrives for a superseded generation (or after detach()) is dropped. Requests are never
// cancelled. changed() is emitted once per state change: the view rebuilds on it.
class UnifiedSearch : public sorvane::ObservableService {
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 400;
    static constexpr int kBatchBoundMs = 8000;

    struct SourceError {
        QString label;
        QString message;
        bool operator==(const SourceError&) const = default;
    };

    explicit UnifiedSearch(std::shared_ptr<SearchBackend> backend, QObject* parent = nullptr);
    ~UnifiedSearch() override;

    // Shorter waits for tests and benchmarks.
    void setTimings(int debounceMs, int batchBoundMs);

    // The view appeared with the field's text: searches it at once, or empties the results.
    void attach(const QString& fieldText);
    // The view went away: every answer still under way is dropped.
    void detach();
    bool isAttached() const { return m_attached; }

    // A change of the field's value (text, selection or cursor).
    void onSearchChanged(const QString& text);
    // Searches the trimmed `query` under the current filter. Without `force`, the query and filter
    // of the last search start nothing (unless that search was superseded before it finished).
    // Without `generation` the search takes a new one.
    QCoro::Task<> executeSearch(QString query, bool force = false, std::optional<quint64> generation = std::nullopt);
    void loadDefaultContent(std::optional<quint64> generation = std::nullopt);
    // The Sorvane filter's load: the search for `query`, or the popular public playlists for "".
    QCoro::Task<> loadSorvanePlaylists(QString query);
    // A source pill was chosen (std::nullopt: all sources); `fieldText` is the field's present text.
    void selectSource(std::optional<TrackSource> source, const QString& fieldText);
    // The nothing-found card's retry: the last query again under the current filter.
    void retry();
    // Stores the classified message of a failure under its label; shows at the next change.
    void recordError(const QString& label, const QString& errorText);

    bool isSearching() const { return m_isSearching; }
    std::optional<TrackSource> selectedSource() const { return m_selectedSource; }
    std::optional<TrackSource> lastSource() const { return m_lastSource; }
    const QString& lastQuery() const { return m_lastQuery; }
    quint64 generation() const { return m_generation; }
    const TrackList& tracks() const { return m_tracks; }
    const QList<SoundCloudUser>& artists() const { return m_artists; }
    const QList<QJsonObject>& communityUsers() const { return m_communityUsers; }
    const QList<UnifiedSearchPlaylist>& playlists() const { return m_playlists; }
    const QList<SourceError>& sourceErrors() const { return m_sourceErrors; }
    bool hasResults() const;
    SearchBackend& backend() const { return *m_backend; }
    std::shared_ptr<SearchBackend> backendHandle() const { return m_backend; }
    bool isCurrent(quint64 generation) const { return m_attached && m_generation == generation; }

private:
    struct Batch;
    void clearResults();
    QCoro::Task<> runAllSources(QString query, quint64 generation);
    QCoro::Task<> runOneSource(QString query, quint64 generation, TrackSource source);
    void endBatch(quint64 generation, const std::shared_ptr<Batch>& batch);
    void requestDone(quint64 generation, const std::shared_ptr<Batch>& batch);

    template <typename T, typename Apply>
    static QCoro::Task<> await(QPointer<UnifiedSearch> self, quint64 generation, std::shared_ptr<Batch> batch,
                               QCoro::Task<SearchAnswer<T>> request, QString label, Apply apply);

    std::shared_ptr<SearchBackend> m_backend;
    QTimer m_debounce;
    quint64 m_debounceGeneration = 0;
    QString m_debounceQuery;
    int m_batchBoundMs = kBatchBoundMs;
    bool m_attached = false;

    bool m_isSearching = false;
    std::optional<TrackSource> m_selectedSource;
    TrackList m_tracks;
    QList<SoundCloudUser> m_artists;
    QList<QJsonObject> m_communityUsers;
    QList<UnifiedSearchPlaylist> m_playlists;
    QString m_lastQuery = QStringLiteral("");
    std::optional<TrackSource> m_lastSource;
    quint64 m_generation = 0;
    QList<SourceError> m_sourceErrors;
    // The trimmed field text the last change carried: an edit that leaves it as it was (a cursor
    // move, a trailing blank) must not supersede a running search.
    std::optional<QString> m_lastFieldText;
};

}  // namespace sorvane

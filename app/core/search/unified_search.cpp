#include "core/search/unified_search.h"

#include "core/search/search_errors.h"

#include <QDebug>

#include <exception>

namespace sorvane {

namespace {

const QString kSoundCloud = QStringLiteral("SoundCloud");
const QString kYandex = QStringLiteral("Яндекс Музыка");
const QString kSpotify = QStringLiteral("Spotify");
const QString kYouTube = QStringLiteral("YouTube Music");
const QString kSorvane = QStringLiteral("Плейлисты Sorvane");

}  // namespace

struct UnifiedSearch::Batch {
    int pending = 0;
    bool ended = false;
};

UnifiedSearch::UnifiedSearch(std::shared_ptr<SearchBackend> backend, QObject* parent)
    : ObservableService(parent), m_backend(std::move(backend)) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        if (m_generation == m_debounceGeneration) executeSearch(m_debounceQuery, false, m_debounceGeneration);
    });
}

UnifiedSearch::~UnifiedSearch() = default;

void UnifiedSearch::setTimings(int debounceMs, int batchBoundMs) {
    m_debounce.setInterval(debounceMs);
    m_batchBoundMs = batchBoundMs;
}

bool UnifiedSearch::hasResults() const {
    return !m_tracks.isEmpty() || !m_artists.isEmpty() || !m_communityUsers.isEmpty() || !m_playlists.isEmpty();
}

void UnifiedSearch::attach(const QString& fieldText) {
    m_attached = true;
    const QString trimmed = fieldText.trimmed();
    m_lastFieldText = trimmed;
    if (!trimmed.isEmpty()) executeSearch(trimmed);
    else loadDefaultContent();
}

void UnifiedSearch::detach() {
    m_debounce.stop();
    ++m_generation;
    m_attached = false;
}

void UnifiedSearch::onSearchChanged(const QString& text) {
    const QString trimmed = text.trimmed();
    if (m_lastFieldText && *m_lastFieldText == trimmed) return;
    m_lastFieldText = trimmed;
    const quint64 g = ++m_generation;
    m_debounce.stop();
    if (trimmed.isEmpty()) {
        loadDefaultContent(g);
        return;
    }
    m_debounceGeneration = g;
    m_debounceQuery = trimmed;
    m_debounce.start();
}

void UnifiedSearch::clearResults() {
    m_tracks.clear();
    m_artists.clear();
    m_playlists.clear();
    m_communityUsers.clear();
}

void UnifiedSearch::loadDefaultContent(std::optional<quint64> generation) {
    const quint64 a = generation ? *generation : ++m_generation;
    if (!isCurrent(a)) return;
    clearResults();
    m_lastQuery = QStringLiteral("");
    m_lastSource.reset();
    m_isSearching = false;
    Q_EMIT changed();
}

QCoro::Task<> UnifiedSearch::executeSearch(QString query, bool force, std::optional<quint64> generation) {
    if (query.isEmpty()) co_return;
    // A search superseded before it finished is run again even for the same query, or its waiting
    // state would never end.
    if (!force && query == m_lastQuery && m_selectedSource == m_lastSource && !m_isSearching) co_return;
    const quint64 a = generation ? *generation : ++m_generation;
    if (!isCurrent(a)) co_return;

    m_isSearching = true;
    clearResults();
    m_lastQuery = query;
    m_lastSource = m_selectedSource;
    m_sourceErrors.clear();
    Q_EMIT changed();

    QPointer<UnifiedSearch> self(this);
    try {
        if (m_selectedSource) co_await runOneSource(query, a, *m_selectedSource);
        else co_await runAllSources(query, a);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[SearchScreen] Search error:" << e.what();
        if (self && self->isCurrent(a)) {
            self->m_isSearching = false;
            Q_EMIT self->changed();
        }
    }
}

template <typename T, typename Apply>
QCoro::Task<> UnifiedSearch::await(QPointer<UnifiedSearch> self, quint64 generation, std::shared_ptr<Batch> batch,
                                   QCoro::Task<SearchAnswer<T>> request, QString label, Apply apply) {
    SearchAnswer<T> answer = co_await std::move(request);
    if (!self) co_return;
    if (self->isCurrent(generation)) {
        if (answer.failed()) {
            if (!label.isEmpty()) self->recordError(label, answer.error);
        } else {
            apply(*self, std::move(answer.items));
            self->m_isSearching = false;
            Q_EMIT self->changed();
        }
    }
    self->requestDone(generation, batch);
}

void UnifiedSearch::requestDone(quint64 generation, const std::shared_ptr<Batch>& batch) {
    if (--batch->pending == 0) endBatch(generation, batch);
}

void UnifiedSearch::endBatch(quint64 generation, const std::shared_ptr<Batch>& batch) {
    if (batch->ended) return;
    batch->ended = true;
    if (!isCurrent(generation)) return;
    m_isSearching = false;
    Q_EMIT changed();
}

QCoro::Task<> UnifiedSearch::runAllSources(QString query, quint64 a) {
    auto batch = std::make_shared<Batch>();
    batch->pending = 11;
    QPointer<UnifiedSearch> self(this);
    SearchBackend& b = *m_backend;

    const auto appendTracks = [](UnifiedSearch& s, TrackList items) { s.m_tracks.append(items); };
    const auto appendArtists = [](UnifiedSearch& s, QList<SoundCloudUser> items) { s.m_artists.append(items); };

    await<SoundCloudTrack>(self, a, batch, b.soundCloudTracks(query, 15), kSoundCloud,
                           [](UnifiedSearch& s, QList<SoundCloudTrack> items) {
                               for (const SoundCloudTrack& t : items) s.m_tracks.append(Track::fromSoundCloud(t));
                           });
    await<Track>(self, a, batch, b.yandexTracks(query, 15), kYandex, appendTracks);
    await<Track>(self, a, batch, b.spotifyTracks(query, 15), kSpotify, appendTracks);
    await<Track>(self, a, batch, b.youTubeTracks(query, 15), kYouTube, appendTracks);
    await<SoundCloudUser>(self, a, batch, b.soundCloudUsers(query, 10), QStringLiteral("SoundCloud Artists"), appendArtists);
    await<SoundCloudUser>(self, a, batch, b.yandexArtists(query, 6), QStringLiteral("Яндекс Музыка Artists"), appendArtists);
    await<SorvanePlaylist>(self, a, batch, b.sorvanePlaylists(query), kSorvane,
                           [](UnifiedSearch& s, QList<SorvanePlaylist> items) {
                               for (const auto& p : items) s.m_playlists.append(UnifiedSearchPlaylist::fromSorvane(p));
                           });
    await<SoundCloudPlaylist>(self, a, batch, b.soundCloudPlaylists(query, 8), QStringLiteral("SoundCloud Playlists"),
                              [](UnifiedSearch& s, QList<SoundCloudPlaylist> items) {
                                  for (const auto& p : items) s.m_playlists.append(UnifiedSearchPlaylist::fromSoundCloud(p));
                              });
    await<QJsonObject>(self, a, batch, b.yandexPlaylists(query, 8), QStringLiteral("Яндекс Музыка Playlists"),
                       [](UnifiedSearch& s, QList<QJsonObject> items) {
                           for (const auto& p : items) s.m_playlists.append(UnifiedSearchPlaylist::fromYandex(p));
                       });
    await<QJsonObject>(self, a, batch, b.spotifyPlaylists(query, 8), QStringLiteral("Spotify Playlists"),
                       [](UnifiedSearch& s, QList<QJsonObject> items) {
                           for (const auto& p : items) s.m_playlists.append(UnifiedSearchPlaylist::fromSpotify(p));
                       });
    // The product's user search replaces the list; its failure is not reported.
    await<QJsonObject>(self, a, batch, b.communityUsers(query), QString(),
                       [](UnifiedSearch& s, QList<QJsonObject> items) { s.m_communityUsers = std::move(items); });

    if (self && !batch->ended) {
        QTimer::singleShot(m_batchBoundMs, Qt::PreciseTimer, this, [this, a, batch] { endBatch(a, batch); });
    }
    co_return;
}

QCoro::Task<> UnifiedSearch::runOneSource(QString query, quint64 a, TrackSource source) {
    QPointer<UnifiedSearch> self(this);
    auto backend = m_backend;
    TrackList tracks;
    QList<SoundCloudUser> artists;
    QList<UnifiedSearchPlaylist> playlists;
    QString label;
    QString failure;  // null while every step answered

    // The requests start together; their answers are read in the order tracks, artists, playlists,
    // and a failure keeps what was converted before it.
    auto take = [&failure](const auto& answer, auto&& apply) {
        if (!failure.isNull()) return;
        if (answer.failed())
            failure = answer.error;
        else
            apply(answer.items);
    };
    auto setTracks = [&tracks](const TrackList& items) { tracks = items; };
    auto setArtists = [&artists](const QList<SoundCloudUser>& items) { artists = items; };
    auto addPlaylists = [&playlists](auto convert) {
        return [&playlists, convert](const auto& items) {
            for (const auto& x : items) playlists.append(convert(x));
        };
    };
    switch (source) {
    case TrackSource::soundCloud: {
        label = kSoundCloud;
        auto t = backend->soundCloudTracks(query, 30);
        auto u = backend->soundCloudUsers(query, 15);
        auto p = backend->soundCloudPlaylists(query, 12);
        const auto trackAnswer = co_await std::move(t);
        take(trackAnswer, [&tracks](const auto& items) {
            for (const auto& x : items) tracks.append(Track::fromSoundCloud(x));
        });
        const auto artistAnswer = co_await std::move(u);
        take(artistAnswer, setArtists);
        const auto playlistAnswer = co_await std::move(p);
        take(playlistAnswer, addPlaylists(&UnifiedSearchPlaylist::fromSoundCloud));
        break;
    }
    case TrackSource::yandex: {
        label = kYandex;
        auto t = backend->yandexTracks(query, 35);
        auto u = backend->yandexArtists(query, 12);
        auto p = backend->yandexPlaylists(query, 12);
        const auto trackAnswer = co_await std::move(t);
        take(trackAnswer, setTracks);
        const auto artistAnswer = co_await std::move(u);
        take(artistAnswer, setArtists);
        const auto playlistAnswer = co_await std::move(p);
        take(playlistAnswer, addPlaylists(&UnifiedSearchPlaylist::fromYandex));
        break;
    }
    case TrackSource::spotify: {
        label = kSpotify;
        auto t = backend->spotifyTracks(query, 35);
        auto p = backend->spotifyPlaylists(query, 12);
        const auto trackAnswer = co_await std::move(t);
        take(trackAnswer, setTracks);
        const auto playlistAnswer = co_await std::move(p);
        take(playlistAnswer, addPlaylists(&UnifiedSearchPlaylist::fromSpotify));
        break;
    }
    case TrackSource::youtube: {
        label = kYouTube;
        const auto trackAnswer = co_await backend->youTubeTracks(query, 35);
        take(trackAnswer, setTracks);
        break;
    }
    case TrackSource::sorvane: {
        label = kSorvane;
        const auto playlistAnswer = co_await backend->sorvanePlaylists(query);
        take(playlistAnswer, addPlaylists(&UnifiedSearchPlaylist::fromSorvane));
        break;
    }
    default:
        break;
    }

    if (!self || !self->isCurrent(a)) co_return;
    if (!failure.isNull()) self->recordError(label, failure);
    self->m_tracks = tracks;
    self->m_artists = artists;
    self->m_playlists = playlists;
    self->m_isSearching = false;
    Q_EMIT self->changed();
}

QCoro::Task<> UnifiedSearch::loadSorvanePlaylists(QString query) {
    const quint64 a = ++m_generation;
    m_isSearching = true;
    m_tracks.clear();
    m_artists.clear();
    m_playlists.clear();
    m_lastSource = TrackSource::sorvane;
    m_sourceErrors.clear();
    Q_EMIT changed();

    QPointer<UnifiedSearch> self(this);
    auto backend = m_backend;
    SearchAnswer<SorvanePlaylist> answer;
    if (query.isEmpty()) answer = co_await backend->sorvanePublicPlaylists();
    else answer = co_await backend->sorvanePlaylists(query);
    if (!self || !self->isCurrent(a)) co_return;
    if (answer.failed()) {
        self->recordError(kSorvane, answer.error);
    } else {
        for (const auto& p : answer.items) self->m_playlists.append(UnifiedSearchPlaylist::fromSorvane(p));
    }
    self->m_isSearching = false;
    Q_EMIT self->changed();
}

void UnifiedSearch::selectSource(std::optional<TrackSource> source, const QString& fieldText) {
    m_selectedSource = source;
    if (source != TrackSource::sorvane) m_playlists.clear();
    Q_EMIT changed();
    const QString trimmed = fieldText.trimmed();
    if (source == TrackSource::sorvane) loadSorvanePlaylists(trimmed);
    else if (!trimmed.isEmpty()) executeSearch(trimmed, true);
}

void UnifiedSearch::retry() { executeSearch(m_lastQuery, true); }

void UnifiedSearch::recordError(const QString& label, const QString& errorText) {
    const QString message = SearchErrors::classify(errorText);
    for (SourceError& e : m_sourceErrors) {
        if (e.label == label) {
            e.message = message;
            return;
        }
    }
    m_sourceErrors.append(SourceError{label, message});
}

}  // namespace sorvane

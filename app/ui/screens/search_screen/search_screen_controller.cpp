/*
 * Connects the search view to a UnifiedSearch: the view's calls select a source or open a result,
 * and each changed signal from the search makes rebuild() copy the results into variant lists and
 * row models. Those copies keep the order of the search's own lists, so an index from the view
 * fits both. The clients come from the service tree unless a backend factory is installed. Opened
 * results leave through NavigationService.
 */
#include "search_screen_controller.h"

#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "ui/screens/community/social_user_search.h"
#include "core/service_tree/service_tree.h"
#include "core/search/artist_names.h"
#include "core/server_api/sorvane_api_config.h"
#include "ui/theme/shell_language.h"
#include "ui/shell/navigation_service.h"

#include <QCoroTask>
#include <QPointer>

namespace sorvane {

namespace {

SearchScreenController::BackendFactory& backendFactory() {
    static SearchScreenController::BackendFactory factory;
    return factory;
}

// The cloud playlist service as the search reads it.
class CloudPlaylistSearch final : public SorvanePlaylistSearchService {
public:
    QCoro::Task<QList<SorvanePlaylist>> searchPlaylists(QString query) override {
        co_return co_await SorvanePlaylistService::instance().searchPlaylists(std::move(query));
    }
    QCoro::Task<> fetchPublicPlaylists() override { co_await SorvanePlaylistService::instance().fetchPublicPlaylists(); }
    QList<SorvanePlaylist> publicPlaylists() const override { return SorvanePlaylistService::instance().publicPlaylists(); }
    QCoro::Task<std::optional<SorvanePlaylist>> getPlaylistDetails(QString id) override {
        co_return co_await SorvanePlaylistService::instance().getPlaylistDetails(std::move(id));
    }
};

// The pills in bar order; position 0 is every source.
const std::optional<TrackSource> kPills[] = {std::nullopt, TrackSource::sorvane, TrackSource::soundCloud,
                                             TrackSource::yandex, TrackSource::spotify, TrackSource::youtube};

QVariantMap playlistValue(const UnifiedSearchPlaylist& p) {
    return {{QStringLiteral("title"), p.title},
            {QStringLiteral("subtitle"), p.subtitle},
            {QStringLiteral("coverUrl"), p.coverUrl},
            {QStringLiteral("trackCount"), p.trackCount},
            {QStringLiteral("source"), static_cast<int>(p.source)},
            {QStringLiteral("sourceName"), TrackSourceExtension::displayName(p.source)}};
}

// Parameters by value: the coroutine outlives the function object that started it.
QCoro::Task<TrackList> readPlaylist(std::shared_ptr<SearchBackend> backend, UnifiedSearchPlaylist::Loader loader) {
    co_return co_await loader(*backend);
}

}  // namespace

void SearchScreenController::setBackendFactory(BackendFactory factory) { backendFactory() = std::move(factory); }

// Gathers the clients for the default backend. Without a service tree the struct is returned as it
// was default-made.
SearchClients SearchScreenController::serviceTreeClients() {
    SearchClients c;
    ServiceTree* tree = ServiceTree::current();
    if (!tree) return c;
    if (SoundCloudApi* sc = tree->get<SoundCloudApi>())
        c.soundCloud = std::shared_ptr<SoundCloudApi>(sc, [](SoundCloudApi*) {});  // the tree keeps every one it made
    c.yandex = tree->get<YandexMusicApi>();
    c.spotify = tree->get<SpotifyApi>();
    c.youTube = tree->get<YouTubeMusicApi>();
    // Only the address is handed out, so the object must outlast every backend; a function-local
    // static does.
    static CloudPlaylistSearch cloudPlaylists;
    c.playlists = &cloudPlaylists;
    c.users = &SocialUserSearch::instance();
    return c;
}

// An installed factory is asked first; if there is none or it returns null, the client backend is
// used. That backend is given the function that gathers the clients, not a finished set. A
// language change emits changed without a rebuild.
SearchScreenController::SearchScreenController(QObject* parent) : QObject(parent) {
    std::shared_ptr<SearchBackend> backend = backendFactory() ? backendFactory()() : nullptr;
    if (!backend) backend = std::make_shared<ClientSearchBackend>(&SearchScreenController::serviceTreeClients);
    m_search = std::make_unique<UnifiedSearch>(backend);
    connect(m_search.get(), &UnifiedSearch::changed, this, &SearchScreenController::rebuild);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &SearchScreenController::changed);
}

// detach() runs while the search still exists; the member itself is destroyed only after this
// body.
SearchScreenController::~SearchScreenController() { m_search->detach(); }

// Refills everything from the search on each change. The variant lists are filled first because
// the row models below take their values from them by index. The single changed signal comes last,
// when lists, models and errors all belong to the same state.
void SearchScreenController::rebuild() {
    m_tracks.clear();
    for (const Track& t : m_search->tracks()) m_tracks.append(QVariant::fromValue(t));
    m_artists.clear();
    for (const SoundCloudUser& a : m_search->artists()) m_artists.append(QVariant::fromValue(a));
    m_users.clear();
    for (const QJsonObject& u : m_search->communityUsers()) m_users.append(u.toVariantMap());
    m_playlists.clear();
    for (const UnifiedSearchPlaylist& p : m_search->playlists()) m_playlists.append(playlistValue(p));
    // Keys tie a card to its result; an answer appended at the end leaves the earlier cards alone.
    const TrackList& tracks = m_search->tracks();
    QList<SearchResultsModel::Row> columns;
    // Tracks are laid out in pairs, one above the other. Five tracks give columns starting at 0, 2
    // and 4; the last has topIndex 4, bottomIndex 5 and no "bottom" entry.
    for (qsizetype i = 0; i < tracks.size(); i += 2) {
        QVariantMap column{{QStringLiteral("top"), m_tracks[i]}, {QStringLiteral("topIndex"), int(i)},
                           {QStringLiteral("bottomIndex"), int(i + 1)}};
        if (i + 1 < tracks.size()) column.insert(QStringLiteral("bottom"), m_tracks[i + 1]);
        // The key names the position and the top track only. When a sixth track fills the gap
        // under the fifth, the key "4:" plus its id stays the same, so the column is updated in
        // place. The position also keeps keys distinct when the same track appears twice.
        columns.append({QString::number(i) + QLatin1Char(':') + tracks[i].id, column});
    }
    m_trackColumns.replace(columns);
    QList<SearchResultsModel::Row> rows;
    for (qsizetype i = 0; i < m_search->artists().size(); ++i) {
        const SoundCloudUser& a = m_search->artists()[i];
        // The source name is part of the key because artists from different services could carry
        // the same number.
        rows.append({QString::number(i) + QLatin1Char(':') + TrackSourceExtension::name(a.source) + QString::number(a.id),
                     m_artists[i]});
    }
    m_artistRow.replace(rows);
    rows.clear();
    for (qsizetype i = 0; i < m_users.size(); ++i)
        rows.append({QString::number(i) + QLatin1Char(':') + m_users[i].toMap().value(QStringLiteral("username")).toString(), m_users[i]});
    m_userRow.replace(rows);
    rows.clear();
    for (qsizetype i = 0; i < m_playlists.size(); ++i) {
        const QVariantMap p = m_playlists[i].toMap();
        rows.append({QString::number(i) + QLatin1Char(':') + p.value(QStringLiteral("title")).toString(), p});
    }
    m_playlistRow.replace(rows);
    m_errors.clear();
    for (const auto& e : m_search->sourceErrors())
        m_errors.append(QVariantMap{{QStringLiteral("label"), e.label}, {QStringLiteral("message"), e.message}});
    Q_EMIT changed();
}

// Position 0 holds nullopt, which equals an unset selection, so "every source" is found by the
// same comparison. A source without a pill also falls back to 0.
int SearchScreenController::selectedIndex() const {
    for (int i = 0; i < 6; ++i)
        if (kPills[i] == m_search->selectedSource()) return i;
    return 0;
}

// The order decides: a running search reports "waiting" even if results are already there, and
// "empty" is left for a finished query that found nothing.
QString SearchScreenController::resultState() const {
    if (m_search->isSearching()) return QStringLiteral("waiting");
    if (m_search->hasResults()) return QStringLiteral("results");
    if (m_search->lastQuery().isEmpty()) return QStringLiteral("prompt");
    return QStringLiteral("empty");
}

// Returns -1 for position 0, which has no single source, and for an index outside the bar.
int SearchScreenController::pillSource(int index) {
    if (index < 0 || index >= 6 || !kPills[index]) return -1;
    return static_cast<int>(*kPills[index]);
}

// Choosing the pill already selected does nothing, so it does not reach selectSource() again.
void SearchScreenController::selectPill(int index, const QString& fieldText) {
    if (index < 0 || index >= 6 || index == selectedIndex()) return;
    m_search->selectSource(kPills[index], fieldText);
}

QString SearchScreenController::formatFollowers(const QVariant& count) const {
    std::optional<qint64> n;
    // An invalid or null value stays an unset count, which keeps "unknown" apart from a real 0.
    if (count.isValid() && !count.isNull()) n = count.toLongLong();
    return CountText::followers(n, ShellLanguage::instance().isEn());
}

QString SearchScreenController::resolveUrl(const QString& address) const { return SorvaneApiConfig::resolveUrl(address); }

// Turns a search hit into the request a playlist page opens with. The index is checked against the
// current results, since the list may have shrunk since the view drew it.
void SearchScreenController::openPlaylist(int index) {
    if (index < 0 || index >= m_search->playlists().size()) return;
    const UnifiedSearchPlaylist& hit = m_search->playlists()[index];
    ServicePlaylistRequest request;
    request.title = hit.title;
    request.subtitle = hit.subtitle;
    request.coverUrl = hit.coverUrl;
    request.source = hit.source;
    request.sourceName = TrackSourceExtension::displayName(hit.source, ShellLanguage::instance().isEn());
    request.trackCount = int(hit.trackCount);
    // The page may outlive this screen: the loader keeps the backend it reads from.
    if (hit.loader) {
        // The loader is captured by value because hit only refers into the search's list, which
        // may change before the page loads. readPlaylist() then takes its own copies for the
        // running coroutine. A hit without a loader leaves loadTracks unset.
        request.loadTracks = [backend = m_search->backendHandle(), loader = hit.loader] {
            return readPlaylist(backend, loader);
        };
    }
    NavigationService::instance().openServicePlaylist(request);
}

void SearchScreenController::openArtist(int index) {
    if (index < 0 || index >= m_search->artists().size()) return;
    const SoundCloudUser& a = m_search->artists()[index];
    NavigationService::instance().openArtist(a.username, QVariant::fromValue(a), a.source, a.id);
}

// Reads the row copied by rebuild(), so the profile gets the same map the card shows. A user
// without an "id" entry is opened with an empty id.
void SearchScreenController::openUser(int index) {
    if (index < 0 || index >= m_users.size()) return;
    const QVariantMap user = m_users[index].toMap();
    NavigationService::instance().showUserProfile(user.value(QStringLiteral("id")).toString(), user);
}

void SearchScreenController::openSettings() { NavigationService::instance().openSettings(QStringLiteral("network")); }

}  // namespace sorvane

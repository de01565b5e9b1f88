#include "artist_screen_controller.h"

#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/auth/browser_launcher.h"
#include "core/player/audio_player_service.h"
#include "core/service_tree/service_tree.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/wave/async_gather.h"
#include "ui/screens/home_screen/browse_services.h"
#include "ui/theme/shell_language.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace sorvane {

namespace {

// Splits a display name into credited artists; a lone "x" between blanks counts as well.
const QRegularExpression& separatorPattern() {
    static const QRegularExpression re(QStringLiteral(R"([,&/]|(\s+feat\.?\s+)|\s+ft\.?\s+|\s+x\s+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The credits of a track's artist text: as above, but "A x B" stays one name.
const QRegularExpression& creditPattern() {
    static const QRegularExpression re(QStringLiteral(R"([,&/]|(\s+feat\.?\s+)|\s+ft\.?\s+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString encoded(const QString& text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); }

template <typename T>
T valueOr(std::optional<T> value) {
    return value ? std::move(*value) : T{};
}

}  // namespace

ArtistScreenController::ArtistScreenController(QObject* parent) : QObject(parent) {
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &ArtistScreenController::changed);
    setFavorites(nullptr);
}

ArtistScreenController::~ArtistScreenController() { *m_alive = false; }

// ---- rules

QString ArtistScreenController::displayBase(const QString& name, const std::optional<SoundCloudUser>& artist,
                                            bool english) {
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    if (artist) {
        const QString username = artist->username.trimmed();
        if (!username.isEmpty()) return username;
    }
    return english ? QStringLiteral("Artist") : QStringLiteral("Артист");
}

QString ArtistScreenController::queryFor(const QString& name, const std::optional<SoundCloudUser>& artist,
                                         bool english) {
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    const QString base = displayBase(name, artist, english);
    return base.split(separatorPattern()).value(0).trimmed();
}

bool ArtistScreenController::artistMatches(const Track& track, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    const QString a = track.artist.trimmed().toLower();
    if (a == q) return true;
    if (track.user().username.trimmed().toLower() == q) return true;
    for (const QString& piece : a.split(creditPattern())) {
        const QString p = piece.trimmed();
        if (p.isEmpty()) continue;
        if (p == q) return true;
        if (p.size() >= 3 && q.size() >= 3 && (p.startsWith(q) || q.startsWith(p))) return true;
    }
    return false;
}

TrackList ArtistScreenController::matchingOrAll(const TrackList& tracks, const QString& query) {
    TrackList matching;
    for (const Track& t : tracks)
        if (artistMatches(t, query)) matching.append(t);
    return matching.isEmpty() ? tracks : matching;
}

QString ArtistScreenController::formatFollowers(const std::optional<SoundCloudUser>& artist, bool english) {
    if (!artist) return {};
    const qint64 n = artist->followersCount.value_or(0);
    if (n <= 0) return {};
    const QString word = english ? QStringLiteral("followers") : QStringLiteral("подписчиков");
    if (n >= 1000000) return QString::number(double(n) / 1000000.0, 'f', 1) + QStringLiteral("M ") + word;
    if (n < 1000) return QString::number(n) + QLatin1Char(' ') + word;
    return QString::number(double(n) / 1000.0, 'f', 1) + QStringLiteral("K ") + word;
}

QString ArtistScreenController::artistUrl(const std::optional<SoundCloudUser>& artist, const QString& name,
                                          TrackSource source, qint64 artistId) {
    if (artist && !artist->permalinkUrl.isEmpty()) return artist->permalinkUrl;
    const QString n = artist ? artist->username : name;
    switch (source) {
    case TrackSource::spotify: {
        const QString web = WebServiceHosts::read(kSpotifyWebHostKey, QString::fromLatin1(kDefaultSpotifyWebHost));
        if (artistId >= 1) return web + QStringLiteral("/artist/") + QString::number(artistId);
        return web + QStringLiteral("/search/") + encoded(n);
    }
    case TrackSource::youtube: {
        const QString web = WebServiceHosts::youTubeMusic();
        if (artistId >= 1) return web + QStringLiteral("/channel/") + QString::number(artistId);
        return web + QStringLiteral("/search?q=") + encoded(n);
    }
    case TrackSource::soundCloud: {
        const QString web = WebServiceHosts::soundCloudWeb();
        if (n.isEmpty()) return web;
        return web + QLatin1Char('/') + encoded(n);
    }
    default: {
        const QString web = WebServiceHosts::read(YandexMusicApi::kWebHostKey,
                                                  QString::fromLatin1(YandexMusicApi::kDefaultWebHost));
        if (artistId >= 1) return web + QStringLiteral("/artist/") + QString::number(artistId);
        return web + QStringLiteral("/search?text=") + encoded(n);
    }
    }
}

ArtistScreenController::Plan ArtistScreenController::planFor(TrackSource source,
                                                            const std::optional<SoundCloudUser>& artist) {
    const auto is = [&](TrackSource s) { return source == s || (artist && artist->source == s); };
    if (is(TrackSource::yandex)) return Plan::Yandex;
    if (is(TrackSource::spotify)) return Plan::Spotify;
    return Plan::SoundCloud;
}

bool ArtistScreenController::isOpenableUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// ---- state

bool ArtistScreenController::english() const { return ShellLanguage::instance().isEn(); }

QString ArtistScreenController::followersText() const { return formatFollowers(m_artist, english()); }

QVariantList ArtistScreenController::tracksValue() const {
    QVariantList out;
    out.reserve(m_tracks.size());
    for (const Track& t : m_tracks) out.append(QVariant::fromValue(t));
    return out;
}

bool ArtistScreenController::showSupport() const {
    return m_source == TrackSource::yandex || (m_artist && m_artist->source == TrackSource::yandex);
}

FavoriteArtistsManager* ArtistScreenController::favorites() const {
    if (m_favorites) return m_favorites.data();
    if (ServiceTree* tree = ServiceTree::current())
        if (auto* f = tree->get<FavoriteArtistsManager>()) return f;
    return &FavoriteArtistsManager::instance();
}

void ArtistScreenController::setFavorites(FavoriteArtistsManager* favorites) {
    disconnect(m_favoritesConnection);
    m_favorites = favorites;
    m_favoritesConnection = connect(this->favorites(), &FavoriteArtistsManager::changed, this,
                                    &ArtistScreenController::favoriteChanged);
    Q_EMIT favoriteChanged();
}

bool ArtistScreenController::isFavorite() const { return favorites()->isFavorite(favoriteId()); }

// ---- actions

void ArtistScreenController::open(const QString& name, const QVariant& artist, int source, qint64 artistId) {
    std::optional<SoundCloudUser> record;
    if (artist.canConvert<SoundCloudUser>() && artist.metaType() == QMetaType::fromType<SoundCloudUser>())
        record = artist.value<SoundCloudUser>();
    open(name, record, static_cast<TrackSource>(source), artistId);
}

void ArtistScreenController::open(const QString& name, const std::optional<SoundCloudUser>& artist,
                                  TrackSource source, qint64 artistId) {
    m_name = name;
    m_artist = artist;
    m_source = source;
    m_artistId = artistId;
    m_tracks.clear();
    Q_EMIT inputsChanged();
    Q_EMIT favoriteChanged();
    load();
}

void ArtistScreenController::retry() {
    if (m_isLoading) return;
    load();
}

QCoro::Task<> ArtistScreenController::load() {
    const auto alive = m_alive;
    m_isLoading = true;
    m_error.clear();
    m_network = NetworkFailureWatch();
    Q_EMIT changed();
    const QString query = queryFor(m_name, m_artist, english());
    m_lastQuery = query;
    try {
        switch (planFor(m_source, m_artist)) {
        case Plan::Yandex: co_await loadYandex(query, alive); break;
        case Plan::Spotify: co_await loadSpotify(query, alive); break;
        case Plan::SoundCloud: co_await loadSoundCloud(query, alive); break;
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "[ArtistScreen] loading failed:" << e.what();
        if (!*alive) co_return;
        m_error = english() ? QStringLiteral("Failed to load artist tracks")
                            : QStringLiteral("Не удалось загрузить данные артиста");
        m_isLoading = false;
        Q_EMIT changed();
        Q_EMIT loadFinished();
    }
}

void ArtistScreenController::finish(TrackList tracks) {
    m_tracks = std::move(tracks);
    // The searches answer a failed request with no tracks: an artist without tracks is only one whose
    // services answered.
    if (m_tracks.isEmpty() && m_network.failed())
        m_error = english() ? QStringLiteral("Failed to load artist tracks")
                            : QStringLiteral("Не удалось загрузить данные артиста");
    m_isLoading = false;
    Q_EMIT changed();
    Q_EMIT favoriteChanged();
    Q_EMIT loadFinished();
}

QCoro::Task<> ArtistScreenController::loadYandex(QString query, std::shared_ptr<bool> alive) {
    ServiceTree* tree = ServiceTree::current();
    YandexMusicApi* yandex = tree ? tree->get<YandexMusicApi>() : nullptr;
    if (!yandex) throw std::runtime_error("no Yandex Music client in the service tree");
    auto artists = awaitWithin(yandex->searchArtists(query, 1), kYandexArtistsLimitMs);
    auto found = awaitWithin(yandex->searchTracks(query, 50), kYandexTracksLimitMs);
    const QList<SoundCloudUser> artistsFound = valueOr(co_await std::move(artists));
    const TrackList tracks = valueOr(co_await std::move(found));
    if (!*alive) co_return;
    if (!artistsFound.isEmpty()) m_artist = artistsFound.first();
    finish(matchingOrAll(tracks, query));
}

QCoro::Task<> ArtistScreenController::loadSpotify(QString query, std::shared_ptr<bool> alive) {
    ServiceTree* tree = ServiceTree::current();
    SpotifyApi* spotify = tree ? tree->get<SpotifyApi>() : nullptr;
    if (!spotify) throw std::runtime_error("no Spotify client in the service tree");
    const TrackList found = valueOr(co_await awaitWithin(spotify->searchTracks(query, 50), kSpotifyTracksLimitMs));
    if (!*alive) co_return;
    TrackList tracks = matchingOrAll(found, query);
    if ((!m_artist || m_artist->avatarUrl.isEmpty()) && !tracks.isEmpty()) {
        SoundCloudUser record(m_artistId, query, tracks.first().artworkUrl, {}, TrackSource::spotify);
        record.verified = false;
        m_artist = record;
    }
    finish(std::move(tracks));
}

QCoro::Task<> ArtistScreenController::loadSoundCloud(QString query, std::shared_ptr<bool> alive) {
    ServiceTree* tree = ServiceTree::current();
    SoundCloudApi* shared = tree ? tree->get<SoundCloudApi>() : nullptr;
    if (!shared) throw std::runtime_error("no SoundCloud client in the service tree");
    // A copy: the tree makes a new client when the sign-in changes, and the page may close meanwhile.
    const SoundCloudApi client = *shared;
    const qint64 id = m_artistId;
    std::optional<SoundCloudUser> record = m_artist;
    QList<SoundCloudTrack> found;

    if (id > 0) {
        auto details = awaitWithin(client.getUserDetails(id), kSoundCloudUserLimitMs);
        auto own = awaitWithin(client.getUserTracks(id), kSoundCloudTracksLimitMs);
        const std::optional<std::optional<SoundCloudUser>> user = co_await std::move(details);
        found = valueOr(co_await std::move(own));
        if (user && *user) record = **user;
    }
    if (!record || found.isEmpty()) {
        const bool searchUser = !record;
        std::optional<QCoro::Task<std::optional<QList<SoundCloudUser>>>> users;
        if (searchUser) users.emplace(awaitWithin(client.searchUsers(query, 1), kSoundCloudUserLimitMs));
        auto searched = awaitWithin(client.searchTracks(query, 50), kSoundCloudTracksLimitMs);
        QList<SoundCloudUser> usersFound;
        if (users) usersFound = valueOr(co_await std::move(*users));
        const QList<SoundCloudTrack> tracksFound = valueOr(co_await std::move(searched));
        if (!record && !usersFound.isEmpty()) record = usersFound.first();
        if (found.isEmpty()) found = tracksFound;
    }
    if (found.isEmpty() && *alive) {
        // The one fallback to another service; a failure here only skips it.
        try {
            ServiceTree* now = ServiceTree::current();
            YandexMusicApi* yandex = now ? now->get<YandexMusicApi>() : nullptr;
            if (yandex) {
                const TrackList fallback =
                    valueOr(co_await awaitWithin(yandex->searchTracks(query, 30), kYandexFallbackLimitMs));
                if (!fallback.isEmpty() && *alive) {
                    if (record) m_artist = record;
                    finish(fallback);
                    co_return;
                }
            }
        } catch (const std::exception& e) {
            qWarning().noquote() << "[ArtistScreen] Yandex Music fallback skipped:" << e.what();
        }
    }
    if (!*alive) co_return;
    TrackList tracks;
    tracks.reserve(found.size());
    for (const SoundCloudTrack& t : found) tracks.append(Track::fromSoundCloud(t));
    if (record) m_artist = record;
    finish(matchingOrAll(tracks, query));
}

void ArtistScreenController::playAll() {
    if (m_tracks.isEmpty()) return;
    if (AudioPlayerService* player = browsePlayer()) {
        PlayOptions options;
        options.queue = m_tracks;
        options.index = 0;
        player->playTrack(m_tracks.first(), options);
    }
}

void ArtistScreenController::shuffle() {
    if (m_tracks.isEmpty()) return;
    TrackList copy = m_tracks;
    std::shuffle(copy.begin(), copy.end(), *QRandomGenerator::global());
    if (AudioPlayerService* player = browsePlayer()) {
        PlayOptions options;
        options.queue = copy;
        options.index = 0;
        player->playTrack(copy.first(), options);
    }
}

void ArtistScreenController::toggleFavorite() {
    SoundCloudUser record;
    if (m_artist) {
        record = *m_artist;
    } else {
        record = SoundCloudUser(m_artistId, m_name, {}, {}, TrackSource::soundCloud);
        record.verified = false;
    }
    favorites()->toggleFavorite(record);
}

void ArtistScreenController::addAllToQueue() {
    if (m_tracks.isEmpty()) return;
    if (AudioPlayerService* player = browsePlayer()) player->addAllToQueue(m_tracks);
    const QString n = QString::number(m_tracks.size());
    Q_EMIT notice(english() ? QStringLiteral("Added ") + n + QStringLiteral(" tracks to queue")
                            : QStringLiteral("Добавлено ") + n + QStringLiteral(" треков в очередь"),
                  2000);
}

QVariantList ArtistScreenController::menuItems() const {
    const bool en = english();
    const auto item = [](const char* value, const QString& text, const char* icon) {
        return QVariantMap{{QStringLiteral("value"), QString::fromLatin1(value)},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)}};
    };
    return {item("copy_name", en ? QStringLiteral("Copy artist name") : QStringLiteral("Скопировать имя артиста"),
                 "qrc:/sorvane/icons/player/copy.svg"),
            item("copy_link", en ? QStringLiteral("Copy artist link") : QStringLiteral("Скопировать ссылку"),
                 "qrc:/sorvane/icons/library/link.svg"),
            item("open_browser", en ? QStringLiteral("Open in browser") : QStringLiteral("Открыть в браузере"),
                 "qrc:/sorvane/icons/browse/open_in_new.svg")};
}

void ArtistScreenController::runMenuItem(const QString& value) {
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                       : nullptr;
    if (value == QLatin1String("copy_name")) {
        if (clipboard) clipboard->setText(displayName());
        Q_EMIT notice(english() ? QStringLiteral("Artist name copied") : QStringLiteral("Имя артиста скопировано"), 2000);
    } else if (value == QLatin1String("copy_link")) {
        if (clipboard) clipboard->setText(currentArtistUrl());
        Q_EMIT notice(english() ? QStringLiteral("Artist link copied") : QStringLiteral("Ссылка на артиста скопирована"),
                      2000);
    } else if (value == QLatin1String("open_browser")) {
        openArtistPage();
    }
}

bool ArtistScreenController::openArtistPage() {
    const QString address = currentArtistUrl();
    // A service-given profile address may carry any scheme; only web pages are handed to the desktop.
    if (!isOpenableUrl(address)) {
        qDebug().noquote() << "[ArtistScreen] not opening an address that is not http(s)";
        return false;
    }
    return BrowserLauncher::instance().open(QUrl(address.trimmed()));
}

}  // namespace sorvane

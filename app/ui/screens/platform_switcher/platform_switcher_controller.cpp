/*
 * Looks for a track on another music service and hands the chosen result to the player. Opening
 * with a track builds a cleaned query, picks a target platform and starts a search; editing the
 * query alone starts none, while runSearch() or a change of platform does. A search is a coroutine
 * that can outlive the call that began it, so after waiting it checks a shared alive flag and its
 * generation number before touching the controller again. The replaceable search function is
 * shared by all controllers, whereas target, results and player belong to each one.
 */
#include "platform_switcher_controller.h"

#include "core/localization/app_strings.h"
#include "core/platform/http_client.h"

#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/service_tree/service_tree.h"
#include "core/player/audio_player_service.h"
#include "ui/screens/home_screen/browse_services.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/track_views.h"

#include <QDebug>
#include <QRegularExpression>

#include <exception>

namespace sorvane {

namespace {

// Empty until setSearchFunction() fills it, and an empty function means the service tree is
// searched. Being a function-local static, it is constructed on first use, whatever the order of
// static initialisation.
PlatformSwitcherController::SearchFunction& searchFunction() {
    static PlatformSwitcherController::SearchFunction search;
    return search;
}

// The listed word must directly follow the bracket: "[Official Video]" is removed, "[Live Video]"
// stays. The match ends at the first closing bracket, so text after the tag is kept.
const QRegularExpression& bracketTags() {
    static const QRegularExpression re(QStringLiteral(R"(\[(Official|Music|Audio|Lyric|Video|HD|4K|Visualizer)[^\]]*\])"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& parenTags() {
    static const QRegularExpression re(QStringLiteral(R"(\((Official|Music|Audio|Lyric|Video|HD|4K|Visualizer)[^\)]*\))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
// Anchored to the end and needing spaces around the hyphen: "Artist - Topic" becomes "Artist",
// while "Topic - Artist" is left alone.
const QRegularExpression& topicSuffix() {
    static const QRegularExpression re(QStringLiteral(R"(\s+-\s+Topic$)"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

}  // namespace

PlatformSwitcherController::PlatformSwitcherController(QObject* parent) : QObject(parent) {
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &PlatformSwitcherController::changed);
    // Even without a player of its own the controller attaches to browsePlayer(), if there is one,
    // so relay changes are passed on from the start.
    setPlayer(nullptr);
}

// A suspended search holds the same shared flag and can still read it after this object is gone.
PlatformSwitcherController::~PlatformSwitcherController() { *m_alive = false; }

void PlatformSwitcherController::setSearchFunction(SearchFunction search) { searchFunction() = std::move(search); }

// The old connection goes first, so the previous player can no longer trigger relayChanged(). The
// signal is emitted at the end because the new player may have another relay source.
void PlatformSwitcherController::setPlayer(AudioPlayerService* player) {
    disconnect(m_playerConnection);
    m_player = player;
    if (AudioPlayerService* p = this->player())
        m_playerConnection = connect(p, &AudioPlayerService::changed, this, &PlatformSwitcherController::relayChanged);
    Q_EMIT relayChanged();
}

// m_player is a QPointer and turns null when its player is destroyed, after which the process's
// player is used.
AudioPlayerService* PlatformSwitcherController::player() const {
    return m_player ? m_player.data() : browsePlayer();
}

// Gives an empty list when there is no tree or no client for the platform, which a caller cannot
// tell from a search without matches. The query is taken by value because the coroutine may run on
// after the caller's string is gone.
QCoro::Task<TrackList> PlatformSwitcherController::searchServiceTree(TrackSource platform, QString query, int limit) {
    ServiceTree* tree = ServiceTree::current();
    if (!tree) co_return {};
    switch (platform) {
    case TrackSource::spotify:
        if (SpotifyApi* spotify = tree->get<SpotifyApi>()) co_return co_await spotify->searchTracks(query, limit);
        co_return {};
    case TrackSource::yandex:
        if (YandexMusicApi* yandex = tree->get<YandexMusicApi>())
            co_return co_await yandex->searchTracks(query, limit);
        co_return {};
    case TrackSource::soundCloud: {
        SoundCloudApi* soundCloud = tree->get<SoundCloudApi>();
        if (!soundCloud) co_return {};
        // A copy: the tree may make a new client while this one answers.
        const SoundCloudApi client = *soundCloud;
        TrackList tracks;
        for (const SoundCloudTrack& t : co_await client.searchTracks(query, limit)) tracks.append(Track::fromSoundCloud(t));
        co_return tracks;
    }
    // Covers YouTube and also any source without a client branch above.
    default:
        if (YouTubeMusicApi* youTube = tree->get<YouTubeMusicApi>())
            co_return co_await youTube->searchTracks(query, limit);
        co_return {};
    }
}

// Removes tags first, so that they cannot hide the artist or the "Topic" ending. With artist
// "Artist - Topic" and title "Artist - Song (Official Video)", the title shrinks to "Artist -
// Song", its head "Artist" is found in the artist, and the result is "Artist Song". Without such a
// head the cleaned artist is put in front, unless the title already contains it.
QString PlatformSwitcherController::cleanQuery(const QString& artist, const QString& title) {
    QString t = title;
    t.remove(bracketTags());
    t.remove(parenTags());
    t.remove(topicSuffix());
    t = t.trimmed();

    const QString separator = QStringLiteral(" - ");
    if (t.contains(separator)) {
        const QStringList parts = t.split(separator);
        if (parts.size() >= 2) {
            const QString head = parts.first().trimmed();
            // Only the first separator splits artist from title: "A - B - C" gives the head "A"
            // and the rest "B - C".
            const QString rest = parts.mid(1).join(separator).trimmed();
            const QString a = artist.toLower();
            const QString h = head.toLower();
            // The head may be just part of the credit: the head "Muse" fits an artist given as
            // "Muse, Guest". The full artist is then not added, which would only narrow the
            // search.
            if (h == a || a.contains(h)) return (head + QLatin1Char(' ') + rest).trimmed();
        }
    }
    QString a = artist;
    a.remove(topicSuffix());
    a = a.trimmed();
    // An empty artist is contained in every title, so the title is returned alone, without a
    // leading space.
    if (t.toLower().contains(a.toLower())) return t;
    return (a + QLatin1Char(' ') + t).trimmed();
}

QString PlatformSwitcherController::platformName(TrackSource source) {
    switch (source) {
    case TrackSource::soundCloud: return QStringLiteral("SoundCloud");
    case TrackSource::yandex: return QStringLiteral("Яндекс Музыка");
    case TrackSource::spotify: return QStringLiteral("Spotify");
    case TrackSource::youtube: return QStringLiteral("YouTube Music");
    default: return TrackSourceExtension::name(source);
    }
}

// Minutes are not wrapped into hours: 3725000 ms is 3725 s and reads "62:05". Negative lengths
// count as 0 and read "00:00".
QString PlatformSwitcherController::formatLength(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A value that cannot be read as a track leaves the current state untouched.
void PlatformSwitcherController::open(const QVariant& track) {
    if (const std::optional<Track> t = TrackViews::toTrack(track)) open(*t);
}

void PlatformSwitcherController::open(const Track& track) {
    m_track = track;
    m_query = cleanQuery(track.artist, track.title);
    // The first target always differs from the track's own service: a YouTube track starts on
    // Yandex, all others on YouTube.
    m_target = track.source == TrackSource::youtube ? TrackSource::yandex : TrackSource::youtube;
    m_results.clear();
    m_error.clear();
    m_isSearching = false;
    // Signals go out only after all fields are set, so a slot never sees the new track with old
    // results.
    Q_EMIT trackChanged();
    Q_EMIT queryChanged();
    Q_EMIT changed();
    runSearch();
}

QString PlatformSwitcherController::subtitle() const { return m_track.artist + QStringLiteral(" — ") + m_track.title; }

// Stores the text without searching. The equality check stops a two-way binding with the input
// field from circling.
void PlatformSwitcherController::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    Q_EMIT queryChanged();
}

QVariantList PlatformSwitcherController::results() const {
    QVariantList out;
    out.reserve(m_results.size());
    for (const Track& t : m_results) out.append(QVariant::fromValue(t));
    return out;
}

int PlatformSwitcherController::relaySource() const {
    AudioPlayerService* p = player();
    const std::optional<TrackSource> relay = p ? p->streamOverrideSource() : std::nullopt;
    return relay ? static_cast<int>(*relay) : -1;
}

void PlatformSwitcherController::runSearch() {
    const QString q = m_query.trimmed();
    if (q.isEmpty()) return;
    // From here on the answers of earlier searches carry an older number and are dropped.
    const int generation = ++m_generation;
    m_isSearching = true;
    m_error.clear();
    m_results.clear();
    Q_EMIT changed();
    // Started after changed(), because a search that never suspends finishes within this call and
    // announces its result itself.
    search(q, generation);
}

QCoro::Task<> PlatformSwitcherController::search(QString query, int generation) {
    // Copied before the first await; afterwards this may be destroyed, and m_alive with it.
    const auto alive = m_alive;
    const TrackSource target = m_target;
    TrackList found;
    QString failure;
    // Created before the request so that failed(), read afterwards, covers it.
    const NetworkFailureWatch network;
    try {
        // Not a conditional expression around two awaits: g++ 12 evaluates it wrongly.
        if (searchFunction()) {
            // The copy keeps the callable alive while its coroutine is suspended, even if
            // setSearchFunction() replaces it meanwhile.
            const SearchFunction search = searchFunction();
            found = co_await search(target, query, kSearchLimit);
        } else {
            found = co_await searchServiceTree(target, query, kSearchLimit);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        // An empty text would pass for success below, where only failure.isEmpty() decides.
        if (failure.isEmpty()) failure = QStringLiteral("unknown error");
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The flag must be tested first: m_generation may be read only while the object exists.
    if (!*alive || generation != m_generation) co_return;
    m_isSearching = false;
    if (!failure.isEmpty()) {
        // The reason goes to the log; the user reads a fixed line.
        qDebug().noquote() << "[PlatformSwitcher] Search on" << platformName(target) << "failed:" << failure;
        m_error = ShellLanguage::instance().pick(QStringLiteral("Не удалось выполнить поиск. Попробуйте ещё раз."),
                                                 QStringLiteral("The search failed. Please try again."));
    } else if (found.isEmpty() && network.failed()) {
        // The clients answer a failed request with no tracks: that is no "no match".
        qDebug().noquote() << "[PlatformSwitcher] Search on" << platformName(target) << "got no answer:" << network.failure();
        m_error = AppStrings::networkFailure();
    } else {
        // May be empty too; with m_error also empty, that means the search found no match.
        m_results = found;
    }
    Q_EMIT changed();
}

void PlatformSwitcherController::choosePlatform(int source) {
    const auto platform = static_cast<TrackSource>(source);
    if (platform == m_target) return;
    m_target = platform;
    Q_EMIT changed();
    runSearch();
}

void PlatformSwitcherController::selectResult(int index) {
    if (index < 0 || index >= m_results.size()) return;
    // A copy, so the track stays valid if a slot triggered by playback starts a new search and
    // clears m_results.
    const Track chosen = m_results[index];
    const QString text = ShellLanguage::instance().pick(QStringLiteral("Воспроизведение переключено на "),
                                                        QStringLiteral("Switched playback to ")) +
                         platformName(m_target);
    if (AudioPlayerService* p = player()) p->playTrack(chosen);
    Q_EMIT closeRequested();
    Q_EMIT switched(text);
}

// Raising the number without starting a search makes any pending answer stale. The dropped search
// returns before clearing m_isSearching, so that is done here.
void PlatformSwitcherController::dismiss() {
    ++m_generation;
    m_isSearching = false;
    Q_EMIT changed();
}

// A negative number clears the override, mirroring the -1 that relaySource() reports.
void PlatformSwitcherController::setRelay(int source) {
    AudioPlayerService* p = player();
    if (!p) return;
    std::optional<TrackSource> value;
    if (source >= 0) value = static_cast<TrackSource>(source);
    p->setStreamOverrideSource(value);
}

}  // namespace sorvane

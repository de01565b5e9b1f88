/*
 * Builds the home screen's recommendation rows from likes, followed artists and SoundCloud
 * playlists, with trending tracks as a start for users who have neither likes nor artists.
 * loadRecommendations() runs the four section coroutines side by side under a time limit, turns
 * their non-empty answers into sections and replaces the list in m_sections. Most sections gather
 * several track lists and pass them to blend(), which filters and interleaves them. The coroutines
 * can outlive the service, so each holds a copy of m_alive and checks it after a wait before it
 * touches a member. Searches that miss their limit are counted in m_lateAnswers, which helps
 * decide whether an empty result may replace the old rows.
 */
#include "home_recommendations_service.h"

#include "core/web_clients/hitmo_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/wave/async_gather.h"
#include "core/wave/wave_profile.h"
#include "core/wave/wave_recommender.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>
#include <vector>

namespace sorvane {
namespace {

// Limits on the work and the mix: liked tracks used as seeds, followed artists looked at, tracks
// asked for per seed, and tracks by one artist within a blended section.
constexpr int kSeedTracks = 3;
constexpr int kSeedArtists = 4;
constexpr int kPerSeed = 10;
constexpr int kMaxPerArtist = 3;

struct Titles {
    const char* id;
    const char* titleEn;
    const char* titleRu;
    const char* subtitleEn;
    const char* subtitleRu;
};

const Titles kFixedTitles[] = {
    {"personal_mix", "Personal Mix", "Персональный микс", "Smart selection tailored to your mood",
     "Умная подборка под ваше настроение"},
    {"liked_based", "Based on favorite songs", "На основе любимых песен", "Tracks similar to your favorites",
     "Похоже на ваши избранные треки"},
    {"favorite_artists", "Favorite artists", "Любимые авторы", "Tracks and new releases from your favorite artists",
     "Треки и новинки от любимых авторов"},
    {"inspired_by_playlists", "Inspired by your playlists", "На основе ваших плейлистов",
     "Inspired by your playlist selections", "На основе треков из ваших плейлистов"},
    {"fresh_discoveries", "Fresh Discoveries", "Свежие открытия", "New releases from popular artists",
     "Свежие новинки от исполнителей"},
    {"popular_charts", "Popular & Charts", "Популярное и чарты", "Top tracks trending right now",
     "Главные хиты прямо сейчас"},
};

// Returns null for an id outside the table; the callers then use a title of their own.
const Titles* fixedTitles(const QString& id) {
    for (const Titles& t : kFixedTitles)
        if (id == QLatin1String(t.id)) return &t;
    return nullptr;
}

// The service to search for an artist or track of `source`: its own where it has a search.
TrackSource searchSourceFor(TrackSource source) {
    switch (source) {
    case TrackSource::soundCloud:
    case TrackSource::yandex:
    case TrackSource::spotify:
    case TrackSource::youtube:
    case TrackSource::hitmo:
        return source;
    // Sources without a search of their own are looked up on YouTube by artist name.
    default:
        return TrackSource::youtube;
    }
}

// Tracks with a blank title are left out, so the result can be shorter than the input.
QList<Track> fromSoundCloud(const QList<SoundCloudTrack>& tracks) {
    QList<Track> out;
    for (const SoundCloudTrack& t : tracks)
        if (!t.title.trimmed().isEmpty()) out.append(Track::fromSoundCloud(t));
    return out;
}

void logError(const QString& error) {
    qDebug().noquote() << "[HomeRecommendationsService] Error generating recommendations: " + error;
}

}  // namespace

// ---------------------------------------------------------------- RecommendationSection

QString RecommendationSection::localizedTitle(bool english) const {
    // For an id in the table the text is chosen by language at each call, and the stored title is
    // ignored. Other ids show the title their section was built with.
    if (const Titles* t = fixedTitles(id)) return QString::fromUtf8(english ? t->titleEn : t->titleRu);
    return title;
}

QString RecommendationSection::localizedSubtitle(bool english) const {
    if (const Titles* t = fixedTitles(id)) return QString::fromUtf8(english ? t->subtitleEn : t->subtitleRu);
    return subtitle;
}

QVariantList RecommendationSection::tracksVariant() const {
    QVariantList list;
    for (const Track& t : tracks) list.append(QVariant::fromValue(t));
    return list;
}

// ---------------------------------------------------------------- service

const char* HomeRecommendationsService::playlistsTitle() { return "Из ваших плейлистов"; }
const char* HomeRecommendationsService::playlistsSubtitle() { return "Треки из ваших плейлистов SoundCloud"; }
const char* HomeRecommendationsService::starterTitle() { return "Популярное сейчас"; }
const char* HomeRecommendationsService::starterSubtitle() { return "Трендовые треки, с которых можно начать"; }

HomeRecommendationsService::HomeRecommendationsService(HitmoApi* hitmo, std::optional<SoundCloudApi> soundCloud,
                                                       SpotifyApi* spotify, YandexMusicApi* yandex,
                                                       YouTubeMusicApi* youTube, QObject* parent)
    : ObservableService(parent),
      m_soundCloud(std::move(soundCloud)),
      m_hitmo(hitmo),
      m_spotify(spotify),
      m_yandex(yandex),
      m_youTube(youTube),
      m_catalog(std::make_shared<ServiceWaveCatalog>()) {
    // Takes the member, because the constructor's parameter has already been moved from.
    m_catalog->setSoundCloud(m_soundCloud);
    m_catalog->setHitmo(hitmo);
    m_catalog->setSpotify(spotify);
    m_catalog->setYandex(yandex);
    m_catalog->setYouTube(youTube);
}

// Tells coroutines that are still waiting to return without using this object.
HomeRecommendationsService::~HomeRecommendationsService() { *m_alive = false; }

void HomeRecommendationsService::setStores(FavoritesManager* favorites, FavoriteArtistsManager* artists) {
    m_favorites = favorites;
    m_artists = artists;
}

// Stores given through setStores() win; without them the process-wide manager is used.
FavoritesManager& HomeRecommendationsService::favorites() const {
    return m_favorites ? *m_favorites : FavoritesManager::instance();
}

FavoriteArtistsManager& HomeRecommendationsService::artists() const {
    return m_artists ? *m_artists : FavoriteArtistsManager::instance();
}

qint64 HomeRecommendationsService::now() const {
    return m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
}

QVariantList HomeRecommendationsService::sectionsVariant() const {
    QVariantList list;
    for (const RecommendationSection& s : m_sections) list.append(QVariant::fromValue(s));
    return list;
}

// Interleaves the lists by rank, so that no seed fills the section alone: [a1, a2, a3] and [b1]
// give a1, b1, a2, a3. Tracks without an id, disliked tracks and repeats are dropped, and liked
// ones too when skipLiked is set. The result holds at most kTracksPerSection tracks and may be
// empty.
QList<Track> HomeRecommendationsService::blend(const QList<QList<Track>>& lists, bool skipLiked) const {
    WaveProfile profile;
    profile.load();
    const FavoritesManager& likes = favorites();
    QList<Track> out;
    QSet<QString> keys;
    QHash<QString, int> perArtist;
    qsizetype longest = 0;
    for (const QList<Track>& l : lists) longest = qMax(longest, l.size());
    for (qsizetype i = 0; i < longest && out.size() < kTracksPerSection; ++i) {
        for (const QList<Track>& l : lists) {
            // A list that has run out is passed over while the longer ones go on. The size is
            // checked here as well, since the section can fill up in the middle of a rank.
            if (i >= l.size() || out.size() >= kTracksPerSection) continue;
            const Track& t = l[i];
            if (t.id.isEmpty() || likes.isDisliked(t.id) || profile.isDisliked(t)) continue;
            if (skipLiked && likes.isLiked(t.id)) continue;
            const QString key = WaveProfile::trackKey(t);
            const QString artist = WaveProfile::artistKey(t.artist);
            // Keys and artist counts are updated only for accepted tracks, so a rejected one uses
            // up no place. An artist's fourth track is skipped even if the section stays short.
            if (keys.contains(key) || perArtist.value(artist) >= kMaxPerArtist) continue;
            keys.insert(key);
            ++perArtist[artist];
            out.append(t);
        }
    }
    return out;
}

QCoro::Task<QList<Track>> HomeRecommendationsService::personalMix() {
    const QList<Track> likes = favorites().favorites();
    // Without a like or a followed artist there is nothing to base a mix on.
    if (likes.isEmpty() && artists().count() == 0) co_return {};
    const auto alive = m_alive;
    // The recommender gets a plain pointer to the profile, so this frame has to own the profile
    // for as long as the recommendation runs.
    auto profile = std::make_shared<WaveProfile>();
    profile->load();
    WaveRecommender recommender(m_catalog, profile.get());
    recommender.setStores(m_favorites, m_artists);
    // Ends half a second before the section's own limit, so that what has arrived can still be
    // used and the section is not lost whole. A limit of 8000 ms gives 7500; one of 500 ms or less
    // gives 1.
    recommender.setDeadlineMs(qMax(1, m_sectionTimeoutMs - 500));
    WaveRequest request;
    // The first liked track is the seed; with followed artists only, the request goes out without
    // one.
    if (!likes.isEmpty()) request.seed = likes.first();
    request.mode = QStringLiteral("balanced");
    request.sources = {TrackSource::soundCloud, TrackSource::yandex, TrackSource::youtube, TrackSource::spotify,
                       TrackSource::hitmo};
    request.count = kTracksPerSection;
    // A mix of new material: the liked tracks themselves have their own place in the library.
    request.includeLikedTracks = false;
    // Captures the manager and not the list above, so each check sees the likes as they are at
    // that moment.
    request.isExcluded = [likes = &favorites()](const Track& t) { return likes->isLiked(t.id); };
    QList<Track> mix = co_await recommender.recommend(std::move(request));
    if (!*alive) co_return {};
    // The recommender counts its own late searches; they join the total only after the service is
    // known to be alive.
    m_lateAnswers += recommender.lateAnswers();
    co_return mix;
}

QCoro::Task<QList<Track>> HomeRecommendationsService::likedBased() {
    const QList<Track> likes = favorites().favorites();
    if (likes.isEmpty()) co_return {};
    const auto alive = m_alive;
    std::vector<QCoro::Task<QList<Track>>> tasks;
    // Counts the searches started, not the likes visited. A like that has neither related tracks
    // nor an artist name is skipped, and the next one takes its place, until three are under way
    // or the likes run out.
    for (qsizetype i = 0; i < likes.size() && static_cast<int>(tasks.size()) < kSeedTracks; ++i) {
        const Track& t = likes[i];
        if (m_catalog->hasRelated(t.source))
            tasks.push_back(m_catalog->related(t, kPerSeed));
        else if (!t.artist.trimmed().isEmpty())
            tasks.push_back(m_catalog->search(searchSourceFor(t.source), t.artist, kPerSeed));
    }
    // The answers come back in one slot per search, and a slot without a value is a search that
    // ran out of time. The others still make up the section.
    const auto answers = co_await gatherWithin(std::move(tasks), qMax(1, m_sectionTimeoutMs - 500));
    if (!*alive) co_return {};
    QList<QList<Track>> lists;
    for (const auto& a : answers) {
        if (a) lists.append(*a);
        else ++m_lateAnswers;
    }
    co_return blend(lists, true);
}

QCoro::Task<QList<Track>> HomeRecommendationsService::favoriteArtists() {
    const QList<SoundCloudUser> followed = artists().artists();
    if (followed.isEmpty()) co_return {};
    const auto alive = m_alive;
    std::vector<QCoro::Task<QList<Track>>> tasks;
    // Only the first four followed artists are considered; one without a usable id or name is not
    // replaced by a fifth.
    for (qsizetype i = 0; i < followed.size() && i < kSeedArtists; ++i) {
        const SoundCloudUser& a = followed[i];
        if (a.source == TrackSource::soundCloud && a.id > 0 && m_soundCloud) {
            const SoundCloudApi api = *m_soundCloud;
            // The client and the id are parameters, not captures. The lambda object is gone at the
            // end of this statement, while parameters are copied into the coroutine's frame and
            // live as long as it does.
            tasks.push_back([](SoundCloudApi api, qint64 id) -> QCoro::Task<QList<Track>> {
                co_return fromSoundCloud(co_await api.getUserTracks(id));
            }(api, a.id));
        } else if (!a.username.trimmed().isEmpty()) {
            tasks.push_back(m_catalog->search(searchSourceFor(a.source), a.username, kPerSeed));
        }
    }
    const auto answers = co_await gatherWithin(std::move(tasks), qMax(1, m_sectionTimeoutMs - 500));
    if (!*alive) co_return {};
    QList<QList<Track>> lists;
    for (const auto& a : answers) {
        if (!a) {
            ++m_lateAnswers;
            continue;
        }
        // Sorted on a copy, because the answers are const. blend() takes the first of each list
        // first, so the newest track of each artist leads the row.
        QList<Track> l = *a;
        // Newest first: the row is about new releases as much as about the artists.
        std::stable_sort(l.begin(), l.end(), [](const Track& x, const Track& y) { return x.createdAt > y.createdAt; });
        lists.append(l);
    }
    // Liked tracks may appear here, unlike in the row based on likes; disliked ones are still
    // removed.
    co_return blend(lists, false);
}

QCoro::Task<QList<Track>> HomeRecommendationsService::playlistsBased() {
    if (!m_soundCloud) co_return {};
    const auto alive = m_alive;
    const SoundCloudApi api = *m_soundCloud;
    const QList<SoundCloudPlaylist> playlists = co_await api.getUserPlaylists();
    if (!*alive || playlists.isEmpty()) co_return {};
    QList<QList<Track>> lists;
    qsizetype usable = 0;
    for (const SoundCloudPlaylist& p : playlists) {
        // Added even when empty, so that lists[i] keeps belonging to playlists[i]; the full
        // playlists below are put back by index.
        lists.append(fromSoundCloud(p.tracks));
        usable += lists.last().size();
    }
    if (usable < kTracksPerSection) {
        // The list answer carries only the first few tracks of each playlist whole.
        std::vector<QCoro::Task<std::optional<SoundCloudPlaylist>>> tasks;
        // At most two playlists are fetched whole, and only if the short lists cannot fill a
        // section.
        for (qsizetype i = 0; i < playlists.size() && i < 2; ++i) tasks.push_back(api.getPlaylist(playlists[i].id));
        const auto full = co_await gatherWithin(std::move(tasks), qMax(1, m_sectionTimeoutMs - 500));
        if (!*alive) co_return {};
        // Three cases: no value means late and is counted; a value holding no playlist keeps the
        // short list; a playlist replaces it.
        for (qsizetype i = 0; i < full.size(); ++i) {
            if (!full[i]) ++m_lateAnswers;
            else if (*full[i]) lists[i] = fromSoundCloud((*full[i])->tracks);
        }
    }
    co_return blend(lists, false);
}

QCoro::Task<QList<Track>> HomeRecommendationsService::trending() {
    if (!m_soundCloud) co_return {};
    const auto alive = m_alive;
    const SoundCloudApi api = *m_soundCloud;
    const QList<SoundCloudTrack> found = co_await api.getTrendingTracks(kTracksPerSection);
    // The answer may come after the service is gone (the page closed, the program quitting).
    if (!*alive) co_return {};
    // A single list still goes through blend(), so dislikes, repeats and the limit per artist
    // apply, and fewer tracks may come out than were asked for.
    co_return blend({fromSoundCloud(found)}, false);
}

// An empty list is never fresh, so the next load tries again however recent the last one was.
bool HomeRecommendationsService::isFresh() const {
    return !m_sections.isEmpty() && m_builtAtMs && now() - *m_builtAtMs < kFreshForMs;
}

QCoro::Task<> HomeRecommendationsService::loadRecommendations(bool forceRefresh) {
    // A second call during a load returns at once and does not wait for the first. forceRefresh
    // skips the age check below, but not this one.
    if (m_loading) co_return;
    if (!forceRefresh && isFresh()) co_return;
    const auto alive = m_alive;
    m_loading = true;
    m_lateAnswers = 0;
    Q_EMIT changed();
    try {
        // The order has to match the push_back calls below, because results[i] gets its id, title
        // and icon from ids[i].
        static const char* const ids[] = {"personal_mix", "liked_based", "favorite_artists", "playlists_based"};
        std::vector<QCoro::Task<QList<Track>>> tasks;
        tasks.push_back(personalMix());
        tasks.push_back(likedBased());
        tasks.push_back(favoriteArtists());
        tasks.push_back(playlistsBased());
        // The section coroutines began running when they were called above, so the slowest one
        // sets the waiting time, not the sum of all four.
        const QList<std::optional<QList<Track>>> results = co_await gatherWithin(std::move(tasks), m_sectionTimeoutMs);
        if (!*alive) co_return;

        QList<RecommendationSection> built;
        int timedOut = 0;
        for (qsizetype i = 0; i < results.size(); ++i) {
            if (!results[i]) {
                ++timedOut;
                logError(QStringLiteral("section %1 timed out").arg(QLatin1String(ids[i])));
                continue;
            }
            // An answered but empty section is left out without counting as timed out; the
            // difference matters for the decision at the end.
            if (results[i]->isEmpty()) continue;
            RecommendationSection section;
            section.id = QLatin1String(ids[i]);
            // Of the four ids only playlists_based is missing from the table, so the other branch
            // is for that row.
            if (const Titles* t = fixedTitles(section.id)) {
                section.title = QString::fromUtf8(t->titleRu);
                section.subtitle = QString::fromUtf8(t->subtitleRu);
            } else {
                section.title = QString::fromUtf8(playlistsTitle());
                section.subtitle = QString::fromUtf8(playlistsSubtitle());
            }
            static const QHash<QString, QString> icons{{QStringLiteral("personal_mix"), QStringLiteral("auto_awesome")},
                                                       {QStringLiteral("liked_based"), QStringLiteral("favorite")},
                                                       {QStringLiteral("favorite_artists"), QStringLiteral("person")},
                                                       {QStringLiteral("playlists_based"), QStringLiteral("queue_music")}};
            section.icon = icons.value(section.id);
            section.tracks = *results[i];
            built.append(section);
        }
        // Offered only when nothing was built and the user has neither likes nor artists. Someone
        // with likes whose sections came back empty gets no trending row.
        if (built.isEmpty() && favorites().count() == 0 && artists().count() == 0) {
            const std::optional<QList<Track>> starter = co_await awaitWithin(trending(), m_sectionTimeoutMs);
            if (!*alive) co_return;
            if (!starter) logError(QStringLiteral("section starter_trending timed out"));
            if (starter && !starter->isEmpty()) {
                RecommendationSection section;
                section.id = QStringLiteral("starter_trending");
                section.title = QString::fromUtf8(starterTitle());
                section.subtitle = QString::fromUtf8(starterSubtitle());
                section.icon = QStringLiteral("trending_up");
                section.tracks = *starter;
                built.append(section);
            }
        }
        if (m_lateAnswers > 0) logError(QStringLiteral("%1 searches did not answer in time").arg(m_lateAnswers));
        // If all four sections time out, the old rows and their build time stay, so their age
        // keeps counting from the earlier build. If one section is built and three time out, the
        // list is replaced by that one row. If all answer with nothing, the list becomes empty.
        if (built.isEmpty() && (timedOut > 0 || m_lateAnswers > 0)) {
            // The services did not answer: keep what the screen shows rather than blanking it.
            logError(QStringLiteral("no section could be built; keeping the previous ones"));
        } else {
            m_sections = built;
            m_builtAtMs = now();
        }
    } catch (const std::exception& e) {
        // The exception can surface after the service is gone, so this check comes before the
        // members are used below.
        if (!*alive) co_return;
        logError(QString::fromUtf8(e.what()));
    }
    // Reached after a handled exception too; if the flag stayed set, every later load would return
    // at the first check.
    m_loading = false;
    Q_EMIT changed();
}

}  // namespace sorvane

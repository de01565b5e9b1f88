/*
 * Builds a batch of wave tracks by weighing the artists the user is known to like, asking the
 * catalog a handful of questions, then filtering, scoring and spreading the answers. Taste comes
 * from likes, followed artists and the learned profile, and the mode shifts the balance between
 * known and unknown artists. Randomness enters in the choice of artists, sources and scores, so
 * equal requests give different batches. Filtering happens after the wait for the catalog and
 * reads the stores and profile again, so these and the recommender must outlive the task.
 */
#include "wave_recommender.h"

#include "core/wave/async_gather.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"

#include <QDebug>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <vector>

namespace sorvane {
namespace {

constexpr int kSearchLimit = 10;
constexpr int kRelatedLimit = 20;
// The largest plan is nine queries, for a familiar request with a seed: one related, two for the
// seed's artist and three picks at two sources each. Raising those numbers can reach the cap,
// which cuts from the end and so spares the seed's queries.
constexpr int kMaxQueries = 10;
constexpr int kMaxPerArtist = 2;
// Artists the user keeps skipping or disliking in the wave are left out.
constexpr double kShunnedScore = -2.0;

struct Known {
    QString name;
    TrackSource source = TrackSource::soundCloud;
    double weight = 0;
};

}  // namespace

WaveRecommender::WaveRecommender(std::shared_ptr<WaveCatalog> catalog, WaveProfile* profile)
    : m_catalog(std::move(catalog)), m_profile(profile) {}

// A null store makes the accessors below fall back to the shared instance.
void WaveRecommender::setStores(FavoritesManager* favorites, FavoriteArtistsManager* artists) {
    m_favorites = favorites;
    m_artists = artists;
}

FavoritesManager& WaveRecommender::favorites() const { return m_favorites ? *m_favorites : FavoritesManager::instance(); }

FavoriteArtistsManager& WaveRecommender::artists() const {
    return m_artists ? *m_artists : FavoriteArtistsManager::instance();
}

// The library matches by id, the profile by folded keys, so a disliked song is also caught under
// another id or in another version.
bool WaveRecommender::isDisliked(const Track& track) const {
    return favorites().isDisliked(track.id) || (m_profile && m_profile->isDisliked(track));
}

QCoro::Task<QList<Track>> WaveRecommender::recommend(WaveRequest request) {
    // Any unrecognised mode is treated as balanced.
    const QString mode = (request.mode == QLatin1String("new") || request.mode == QLatin1String("familiar"))
                             ? request.mode
                             : QStringLiteral("balanced");
    if (request.sources.isEmpty() || request.count <= 0 || !m_catalog) co_return {};
    QRandomGenerator* rng = QRandomGenerator::global();
    const auto enabled = [&](TrackSource s) { return request.sources.contains(s); };

    // What this computer knows of the user's taste, by artist.
    QHash<QString, Known> known;
    const QList<Track> likes = favorites().favorites();
    for (qsizetype i = 0; i < likes.size(); ++i) {
        const QString key = WaveProfile::artistKey(likes[i].artist);
        if (key.isEmpty()) continue;
        Known& k = known[key];
        // The first source to name an artist wins: likes, then followed artists, then the profile.
        // Two recent likes of a followed artist weigh 3 + 3 + 3 = 9.
        if (k.name.isEmpty()) { k.name = likes[i].artist.trimmed(); k.source = likes[i].source; }
        k.weight += i < 20 ? 3 : 2;  // recent likes say more
    }
    for (const SoundCloudUser& artist : artists().artists()) {
        const QString key = WaveProfile::artistKey(artist.username);
        if (key.isEmpty()) continue;
        Known& k = known[key];
        if (k.name.isEmpty()) { k.name = artist.username.trimmed(); k.source = artist.source; }
        k.weight += 3;
    }
    if (m_profile) {
        for (auto it = m_profile->artists().begin(); it != m_profile->artists().end(); ++it) {
            // An artist with no positive score does not enter on the profile's word alone, but a
            // negative score does lower one already known: a single recent like at 3 with a score
            // of -4.5 ends at -1.5 and is not ranked. It stays in the known map, which biasFor()
            // consults.
            if (it->score <= 0 && !known.contains(it.key())) continue;
            Known& k = known[it.key()];
            if (k.name.isEmpty()) { k.name = it->name; k.source = it->source; }
            k.weight += it->score;
        }
    }
    QList<Known> ranked;
    for (const Known& k : known)
        if (k.weight > 0 && !k.name.isEmpty()) ranked.append(k);
    std::sort(ranked.begin(), ranked.end(), [](const Known& a, const Known& b) {
        return a.weight != b.weight ? a.weight > b.weight : a.name < b.name;
    });
    if (ranked.size() > 10) ranked.resize(10);

    // The sources to ask for one artist: its own service first when enabled, then others at random.
    const auto sourcesFor = [&](TrackSource preferred, int n) {
        QList<TrackSource> others;
        for (TrackSource s : request.sources)
            if (s != preferred) others.append(s);
        // A Fisher-Yates shuffle, so each order of the other sources is equally likely.
        for (qsizetype i = others.size() - 1; i > 0; --i) others.swapItemsAt(i, rng->bounded(static_cast<int>(i + 1)));
        QList<TrackSource> out;
        if (enabled(preferred)) out.append(preferred);
        out.append(others);
        if (out.size() > n) out.resize(n);
        return out;
    };

    QList<Query> queries;
    const auto search = [&](const QString& text, TrackSource preferred, int n) {
        if (text.trimmed().isEmpty()) return;
        for (TrackSource s : sourcesFor(preferred, n)) queries.append(Query{Query::Search, s, text.trimmed(), {}});
    };
    const auto relatedTo = [&](const Track& t) {
        // Adds nothing when the track's service is switched off or the catalog has no related
        // tracks for it.
        if (enabled(t.source) && m_catalog->hasRelated(t.source)) queries.append(Query{Query::Related, t.source, {}, t});
    };

    if (request.seed) {
        const Track& seed = *request.seed;
        relatedTo(seed);
        search(seed.artist, seed.source,
               mode == QLatin1String("new") ? 1 : 2);
        if (mode != QLatin1String("familiar") && !seed.genre.trimmed().isEmpty())
            search(seed.genre, request.sources.value(rng->bounded(static_cast<int>(request.sources.size()))), 1);
    }
    const int knownPicks = mode == QLatin1String("familiar") ? 3 : mode == QLatin1String("new") ? 1 : 2;
    QList<Known> pool = ranked;
    for (int pick = 0; pick < knownPicks && !pool.isEmpty(); ++pick) {
        double total = 0;
        for (const Known& k : pool) total += k.weight;
        // A draw in proportion to weight. With weights 6, 3 and 1 and a draw of 7, taking off 6
        // leaves 1 and taking off 3 goes below zero, so the second artist is chosen. The loop
        // stops at the last entry, so rounding cannot run past the end.
        double at = rng->generateDouble() * total;
        qsizetype chosen = 0;
        for (; chosen < pool.size() - 1; ++chosen) {
            at -= pool[chosen].weight;
            if (at <= 0) break;
        }
        // The seed's artist has been searched already; drawing it uses up the pick without adding
        // a query.
        if (!request.seed || WaveProfile::artistKey(pool[chosen].name) != WaveProfile::artistKey(request.seed->artist))
            search(pool[chosen].name, pool[chosen].source, mode == QLatin1String("familiar") ? 2 : 1);
        pool.removeAt(chosen);
    }
    if (mode != QLatin1String("familiar")) {
        // Related material of a liked track opens the way to artists the user has not met.
        QList<Track> withRelated;
        for (const Track& t : likes)
            if (enabled(t.source) && m_catalog->hasRelated(t.source) && (!request.seed || t.id != request.seed->id))
                withRelated.append(t);
        // Picks among the first 20 liked tracks that qualify, not among all of them.
        if (!withRelated.isEmpty()) relatedTo(withRelated[rng->bounded(static_cast<int>(qMin<qsizetype>(withRelated.size(), 20)))]);
    }
    if (queries.size() > kMaxQueries) queries.resize(kMaxQueries);

    std::vector<QCoro::Task<QList<Track>>> tasks;
    for (const Query& q : queries)
        tasks.push_back(q.kind == Query::Related ? m_catalog->related(q.track, kRelatedLimit)
                                                 : m_catalog->search(q.source, q.text, kSearchLimit));
    const QList<std::optional<QList<Track>>> answers = co_await gatherWithin(std::move(tasks), m_deadlineMs);

    struct Candidate {
        Track track;
        double score = 0;
    };
    QList<Candidate> candidates;
    QSet<QString> seenKeys;
    QSet<QString> seenFamilies;
    if (request.seed) {
        seenKeys.insert(WaveProfile::trackKey(*request.seed));
        seenFamilies.insert(WaveProfile::familyKey(*request.seed));
    }
    int late = 0;
    // Accepting a track also reserves its keys, so call this once per track: the first version of
    // a song to arrive shuts out the later ones. Seeding the sets with the seed's keys keeps its
    // other versions out.
    const auto admit = [&](const Track& t) {
        if (t.id.isEmpty() || t.title.trimmed().isEmpty() || !enabled(t.source)) return false;
        if (request.seed && t.id == request.seed->id) return false;
        if (isDisliked(t) || (request.isExcluded && request.isExcluded(t))) return false;
        // Four plays all skipped give 4 × (0.5 - 1) = -2 and shut the artist out; three give -1.5
        // and do not.
        if (m_profile && m_profile->artistScore(t.artist) <= kShunnedScore) return false;
        const QString key = WaveProfile::trackKey(t);
        const QString family = WaveProfile::familyKey(t);
        if (seenKeys.contains(key) || seenFamilies.contains(family)) return false;
        seenKeys.insert(key);
        seenFamilies.insert(family);
        return true;
    };
    // Added to a random number from 0 up to 1, so 1.5 for a known artist outweighs chance while
    // the profile only nudges. A score of 6 adds 0.3, and 10 or more adds the full 0.5.
    const auto biasFor = [&](const Track& t) {
        const bool isKnown = known.contains(WaveProfile::artistKey(t.artist));
        double bias = 0;
        if (mode == QLatin1String("familiar")) bias = isKnown ? 1.5 : 0.0;
        else if (mode == QLatin1String("new")) bias = isKnown ? -1.0 : 1.0;
        if (m_profile) bias += qBound(-1.0, m_profile->artistScore(t.artist) / 10.0, 1.0) * 0.5;
        return bias;
    };
    for (const std::optional<QList<Track>>& answer : answers) {
        // An answer without a value counts as late and adds no candidates; the rest are used
        // without it.
        if (!answer) {
            ++late;
            continue;
        }
        for (const Track& t : *answer)
            if (admit(t)) candidates.append(Candidate{t, rng->generateDouble() + biasFor(t)});
    }
    // Familiar favourites: the liked tracks themselves.
    const int likedShare = !request.includeLikedTracks ? 0
                           : mode == QLatin1String("familiar") ? request.count / 2
                           : mode == QLatin1String("balanced") ? request.count / 4
                                                               : 0;
    // For 10 tracks the share is 5 in familiar mode and 2 in balanced. Likes are admitted after
    // the answers, so one that a search already brought in is refused here and does not use up the
    // share.
    if (likedShare > 0) {
        QList<Track> shuffled = likes;
        for (qsizetype i = shuffled.size() - 1; i > 0; --i) shuffled.swapItemsAt(i, rng->bounded(static_cast<int>(i + 1)));
        int added = 0;
        for (const Track& t : shuffled) {
            if (added >= likedShare) break;
            if (!admit(t)) continue;
            candidates.append(Candidate{t, rng->generateDouble() + (mode == QLatin1String("familiar") ? 1.5 : 0.5)});
            ++added;
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    // Variety: at most two of one artist, and not the same artist twice in a row while others remain.
    QList<Track> picked;
    // Tracks with no usable artist share the empty key, so together they also count as one artist.
    QHash<QString, int> perArtist;
    QString lastArtist;
    // Takes the best candidate by another artist than the last, else the best one still under the
    // limit. Sorted as A, A, A, B, C, the result is A, B, A, C: the third A is over the limit and
    // the loop ends, so the batch may be shorter than asked.
    while (picked.size() < request.count) {
        qsizetype take = -1;
        qsizetype fallback = -1;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const QString a = WaveProfile::artistKey(candidates[i].track.artist);
            if (perArtist.value(a) >= kMaxPerArtist) continue;
            if (a != lastArtist) {
                take = i;
                break;
            }
            if (fallback < 0) fallback = i;
        }
        if (take < 0) take = fallback;
        if (take < 0) break;
        const Track t = candidates.takeAt(take).track;
        lastArtist = WaveProfile::artistKey(t.artist);
        ++perArtist[lastArtist];
        picked.append(t);
    }
    m_lateAnswers = late;
    qDebug().noquote() << QStringLiteral("[WaveRecommender] %1 tracks (%2 mode) from %3 queries%4")
                              .arg(picked.size())
                              .arg(mode)
                              .arg(queries.size())
                              .arg(late ? QStringLiteral(", %1 too late").arg(late) : QString());
    co_return picked;
}

}  // namespace sorvane

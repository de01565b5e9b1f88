/*
 * Tracks likes and dislikes locally and mirrors each toggle to the track's own service when a
 * client is given. Liked tracks sit in a hash by id, with a separate id list for their order, and
 * both must change together, which addLike() and removeLike() see to. Each change loads the stored
 * state first, then alters memory, signals and saves; the toggles contact the service last, so its
 * failure is logged and the local change stays. Ids may be stored with or without a service
 * prefix, so lookups and removals consider both forms.
 */
#include "core/storage/favorites_manager.h"

#include "core/platform/collection_file.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"
#include "core/storage/offline_manager.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <exception>
#include <memory>

namespace sorvane {

namespace {

const QStringList kLegacyPrefixes{QStringLiteral("sc:"), QStringLiteral("ym:"), QStringLiteral("sp:")};

// Looks for the id as given, then, if it has no colon, under each prefix. So "42" finds a stored
// "sc:42", while "sc:42" does not find a stored "42".
bool matchesWithLegacy(const QString& id, const auto& contains)
{
    if (contains(id))
        return true;
    if (id.contains(QLatin1Char(':')))
        return false;
    for (const QString& prefix : kLegacyPrefixes) {
        if (contains(prefix + id))
            return true;
    }
    return false;
}

// Rethrows the stored exception to reach its text, so the argument must hold one: rethrowing a
// null exception_ptr is undefined behaviour.
QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

FavoritesManager::FavoritesManager(QObject* parent) : ObservableService(parent) {}

FavoritesManager& FavoritesManager::instance()
{
    return ServiceInstance<FavoritesManager>::get([] { return new FavoritesManager(); });
}

void FavoritesManager::resetInstance()
{
    ServiceInstance<FavoritesManager>::reset();
}

FavoritesManager::~FavoritesManager() = default;

// Created on first use by a load or a save; until then flush() has nothing to write and reports
// success.
CollectionFile& FavoritesManager::likesFile()
{
    if (!m_likesFile)
        m_likesFile = std::make_unique<CollectionFile>(QLatin1String(kLikesKey), QStringLiteral("[FavoritesManager]"));
    return *m_likesFile;
}

QCoro::Task<> FavoritesManager::init()
{
    if (m_initialized)
        co_return;
    ensureLoaded();
    Q_EMIT changed();
}

void FavoritesManager::ensureLoaded()
{
    if (m_initialized)
        return;
    // Also reached by a toggle before init: a change never starts from an unread list.
    loadLikes();
    loadDislikes();
    m_initialized = true;
}

void FavoritesManager::loadLikes()
{
    m_liked.clear();
    m_order.clear();
    const QJsonValue stored = likesFile().load();
    for (const QJsonValue& item : stored.toArray()) {
        auto track = Track::fromJson(item);
        // The first entry of an id wins, which keeps m_order free of repeats and the same length
        // as m_liked.
        if (!track || track->id.isEmpty() || m_liked.contains(track->id))
            continue;
        // Being in this file is what makes a track liked, whatever the flag in its stored entry
        // says.
        track->isLiked = true;
        m_order.append(track->id);
        m_liked.insert(track->id, *track);
    }
}

void FavoritesManager::loadDislikes()
{
    m_disliked.clear();
    auto& settings = SettingsStore::instance();
    const auto ids = settings.getStringList(settings.keyWithLegacyFallback(QLatin1String(kDislikesKey)));
    if (ids) {
        for (const QString& id : *ids) {
            if (!id.isEmpty())
                m_disliked.insert(id);
        }
    }
}

void FavoritesManager::saveLikes()
{
    // Written oldest first, the order loadLikes() reads back into m_order. The tracks are copied
    // here, so the writer does not touch the members.
    QList<Track> ordered;
    ordered.reserve(m_order.size());
    for (const QString& id : std::as_const(m_order))
        ordered.append(m_liked.value(id));
    // The list is turned into text on the writer's thread.
    likesFile().save([ordered = std::move(ordered)] {
        QJsonArray array;
        for (const Track& track : ordered)
            array.append(track.toStoredJson());
        return QJsonDocument(array);
    });
}

bool FavoritesManager::flush()
{
    return !m_likesFile || m_likesFile->flush();
}

void FavoritesManager::saveDislikes()
{
    QStringList ids(m_disliked.begin(), m_disliked.end());
    // A QSet has no fixed iteration order; sorting gives the same text for the same ids.
    ids.sort();
    if (!SettingsStore::instance().setStringList(QLatin1String(kDislikesKey), ids))
        qDebug().noquote() << "[FavoritesManager] save error: the settings file could not be written";
}

bool FavoritesManager::isLiked(const QString& id) const
{
    return matchesWithLegacy(id, [this](const QString& key) { return m_liked.contains(key); });
}

bool FavoritesManager::isDisliked(const QString& id) const
{
    return matchesWithLegacy(id, [this](const QString& key) { return m_disliked.contains(key); });
}

QList<Track> FavoritesManager::favorites() const
{
    QList<Track> out;
    out.reserve(m_order.size());
    // m_order runs from oldest to newest, so walking it backwards gives the newest like first.
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it)
        out.append(m_liked.value(*it));
    return out;
}

// Liking a track that is already held replaces its data but keeps its place in the order.
void FavoritesManager::addLike(Track track)
{
    track.isLiked = true;
    if (!m_liked.contains(track.id))
        m_order.append(track.id);
    m_liked.insert(track.id, track);
}

void FavoritesManager::removeLike(const QString& id)
{
    if (m_liked.remove(id) > 0)
        m_order.removeAll(id);
}

QCoro::Task<bool> FavoritesManager::toggleLike(Track track, LikeSyncClients clients)
{
    ensureLoaded();
    // isLiked() also matches the prefixed forms, so the unlike branch has to remove those too.
    // With "sc:42" stored and a track whose id is "42", removing "42" alone would leave the track
    // liked.
    const bool nowLiked = !isLiked(track.id);
    if (nowLiked) {
        addLike(track);
    } else {
        removeLike(track.id);
        if (!track.sourceId.isEmpty()) {
            removeLike(track.sourceId);
            if (track.source == TrackSource::soundCloud)
                removeLike(QStringLiteral("sc:") + track.sourceId);
        }
        // A like stored under the unprefixed legacy id.
        for (const QString& prefix : kLegacyPrefixes) {
            if (!track.id.contains(QLatin1Char(':')))
                removeLike(prefix + track.id);
        }
    }
    track.isLiked = nowLiked;
    Q_EMIT changed();
    saveLikes();

    if (nowLiked) {
        OfflineManager& offline = OfflineManager::instance();
        // Tracks already on disk or on their way are not requested again.
        if (offline.autoDownloadLikes() && !offline.isDownloaded(track.id) && !offline.isDownloading(track.id))
            offline.downloadTrack(track);  // runs on; the like does not wait for the file
    }

    try {
        bool synced = true;
        bool attempted = false;
        if (track.source == TrackSource::soundCloud && clients.scApi) {
            bool ok = false;
            // setTrackLiked() takes a number here, so a source id that does not parse as one skips
            // the sync: attempted stays false and no refusal is logged.
            const qint64 numeric = track.sourceId.toLongLong(&ok);
            if (ok) {
                attempted = true;
                synced = co_await clients.scApi->setTrackLiked(numeric, nowLiked);
            }
        } else if (track.source == TrackSource::yandex && clients.ymApi) {
            attempted = true;
            synced = co_await clients.ymApi->setTrackLiked(track.sourceId, nowLiked);
        } else if (track.source == TrackSource::spotify && clients.spApi) {
            attempted = true;
            synced = co_await clients.spApi->setTrackSaved(track.sourceId, nowLiked);
        }
        if (attempted && !synced)
            qDebug().noquote() << "[FavoritesManager] Cloud sync like error: the service refused the change";
    } catch (...) {
        qDebug().noquote() << "[FavoritesManager] Cloud sync like error: " + errorText(std::current_exception());
    }
    co_return nowLiked;
}

QCoro::Task<bool> FavoritesManager::toggleDislike(Track track, YandexLikeSync* ymApi)
{
    ensureLoaded();
    // Decided before anything changes, with prefixed forms counted, so the branch below either
    // adds the ids or clears the forms that could have matched.
    const bool nowDisliked = !isDisliked(track.id);
    if (nowDisliked) {
        m_disliked.insert(track.id);
        // The bare service id is recorded too, so a lookup by either id finds the dislike.
        if (!track.sourceId.isEmpty())
            m_disliked.insert(track.sourceId);
        // A dislike takes back the like, in the prefixed forms as well, and the likes file is
        // saved when that happens.
        if (isLiked(track.id)) {
            removeLike(track.id);
            if (!track.sourceId.isEmpty())
                removeLike(track.sourceId);
            if (!track.id.contains(QLatin1Char(':'))) {
                for (const QString& prefix : kLegacyPrefixes)
                    removeLike(prefix + track.id);
            }
            saveLikes();
        }
    } else {
        m_disliked.remove(track.id);
        if (!track.sourceId.isEmpty()) {
            m_disliked.remove(track.sourceId);
            // Clears the source id under each prefix as well; one left behind would still make
            // isDisliked() answer true for the bare id.
            for (const QString& prefix : kLegacyPrefixes)
                m_disliked.remove(prefix + track.sourceId);
        }
        if (!track.id.contains(QLatin1Char(':'))) {
            for (const QString& prefix : kLegacyPrefixes)
                m_disliked.remove(prefix + track.id);
        }
    }
    Q_EMIT changed();
    saveDislikes();

    if (track.source == TrackSource::yandex && ymApi) {
        try {
            if (!co_await ymApi->setTrackDisliked(track.sourceId, nowDisliked))
                qDebug().noquote() << "[FavoritesManager] Cloud sync dislike error: the service refused the change";
        } catch (...) {
            qDebug().noquote() << "[FavoritesManager] Cloud sync dislike error: " + errorText(std::current_exception());
        }
    }
    co_return nowDisliked;
}

void FavoritesManager::syncWithCloudLikes(QList<SoundCloudTrack> tracks)
{
    QList<Track> converted;
    converted.reserve(tracks.size());
    for (SoundCloudTrack& sc : tracks) {
        // Set before the conversion, because these tracks come from the service's list of likes.
        sc.userFavorite = true;
        converted.append(Track::fromSoundCloud(sc));
    }
    syncWithUnifiedTracks(std::move(converted));
}

void FavoritesManager::syncWithUnifiedTracks(QList<Track> tracks)
{
    ensureLoaded();
    bool added = false;
    for (Track& track : tracks) {
        track.isLiked = true;
        // The test also catches a repeat within the given list, since addLike() has by then
        // inserted the first one. Likes held already keep their data and place.
        if (track.id.isEmpty() || m_liked.contains(track.id))
            continue;
        addLike(track);
        added = true;
    }
    // Nothing is written or signalled when the service's list brought nothing new.
    if (added) {
        saveLikes();
        Q_EMIT changed();
    }
}

}  // namespace sorvane

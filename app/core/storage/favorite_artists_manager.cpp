/*
 * Keeps the followed artists in memory, newest first, and mirrors them to a CollectionFile. The
 * stored list is read once, by init() or by the first toggle or cloud sync. Ids are positive and
 * occur once in the list: loading, toggling and syncing all test for this before adding.
 */
#include "core/storage/favorite_artists_manager.h"

#include "core/platform/collection_file.h"
#include "core/platform/service_instance.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace sorvane {

FavoriteArtistsManager::FavoriteArtistsManager(QObject* parent) : ObservableService(parent) {}

FavoriteArtistsManager& FavoriteArtistsManager::instance()
{
    return ServiceInstance<FavoriteArtistsManager>::get([] { return new FavoriteArtistsManager(); });
}

void FavoriteArtistsManager::resetInstance()
{
    ServiceInstance<FavoriteArtistsManager>::reset();
}

FavoriteArtistsManager::~FavoriteArtistsManager() = default;

QCoro::Task<> FavoriteArtistsManager::init()
{
    if (m_initialized)
        co_return;
    ensureLoaded();
    Q_EMIT changed();
}

void FavoriteArtistsManager::ensureLoaded()
{
    if (m_initialized)
        return;
    m_artists.clear();
    m_file = std::make_unique<CollectionFile>(QLatin1String(kArtistsKey), QStringLiteral("[FavoriteArtistsManager]"));
    // Entries that are not objects, do not parse or have no positive id are dropped. Of two
    // entries with one id the first stays.
    for (const QJsonValue& item : m_file->load().toArray()) {
        if (!item.isObject())
            continue;
        const auto artist = SoundCloudUser::fromJson(item.toObject());
        if (artist && artist->id > 0 && !isFavorite(artist->id))
            m_artists.append(*artist);
    }
    m_initialized = true;
}

bool FavoriteArtistsManager::isFavorite(qint64 id) const
{
    return std::any_of(m_artists.cbegin(), m_artists.cend(), [id](const SoundCloudUser& a) { return a.id == id; });
}

void FavoriteArtistsManager::toggleFavorite(const SoundCloudUser& artist)
{
    ensureLoaded();
    // The removal is tested before the id check and does its own signal and save.
    if (isFavorite(artist.id)) {
        removeFavorite(artist.id);
        return;
    }
    if (artist.id <= 0)
        return;
    m_artists.prepend(artist);
    Q_EMIT changed();
    save();
}

void FavoriteArtistsManager::removeFavorite(qint64 id)
{
    const auto removed = m_artists.removeIf([id](const SoundCloudUser& a) { return a.id == id; });
    if (removed == 0)
        return;
    Q_EMIT changed();
    save();
}

void FavoriteArtistsManager::syncWithCloud(const QList<SoundCloudUser>& artists)
{
    ensureLoaded();
    bool added = false;
    for (const SoundCloudUser& artist : artists) {
        // Each artist goes to the front, so syncing A, B into a list holding C gives B, A, C.
        if (artist.id <= 0 || isFavorite(artist.id))
            continue;
        m_artists.prepend(artist);
        added = true;
    }
    if (added) {
        save();
        Q_EMIT changed();
    }
}

void FavoriteArtistsManager::save()
{
    ensureLoaded();
    // The lambda holds its own copy of the list, so later changes to m_artists do not reach this
    // save.
    m_file->save([artists = m_artists] {
        QJsonArray array;
        for (const SoundCloudUser& artist : artists)
            array.append(artist.toJson());
        return QJsonDocument(array);
    });
}

}  // namespace sorvane

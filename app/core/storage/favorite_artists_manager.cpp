#include "core/storage/favorite_artists_manager.h"

#include "core/platform/settings_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>
#include <stdexcept>

namespace sorvane {

namespace {
std::unique_ptr<FavoriteArtistsManager>& slot()
{
    static std::unique_ptr<FavoriteArtistsManager> instance;
    return instance;
}
}  // namespace

FavoriteArtistsManager::FavoriteArtistsManager(QObject* parent) : QObject(parent) {}

FavoriteArtistsManager& FavoriteArtistsManager::instance()
{
    auto& instance = slot();
    if (!instance)
        instance = std::make_unique<FavoriteArtistsManager>();
    return *instance;
}

void FavoriteArtistsManager::resetInstance()
{
    slot().reset();
}

QCoro::Task<> FavoriteArtistsManager::init()
{
    if (m_initialized)
        co_return;
    try {
        m_artists.clear();
        auto& settings = SettingsStore::instance();
        const auto text = settings.getString(settings.keyWithLegacyFallback(QLatin1String(kArtistsKey)));
        if (text && !text->isEmpty()) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
            if (!doc.isArray())
                throw std::runtime_error("followed artists are not a JSON list: " + error.errorString().toStdString());
            for (const QJsonValue& item : doc.array()) {
                if (!item.isObject())
                    continue;
                const auto artist = SoundCloudUser::fromJson(item.toObject());
                if (artist && artist->id > 0 && !isFavorite(artist->id))
                    m_artists.append(*artist);
            }
        }
        m_initialized = true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "[FavoriteArtistsManager] init error: " + QString::fromUtf8(e.what());
    }
    Q_EMIT changed();
}

bool FavoriteArtistsManager::isFavorite(qint64 id) const
{
    return std::any_of(m_artists.cbegin(), m_artists.cend(), [id](const SoundCloudUser& a) { return a.id == id; });
}

void FavoriteArtistsManager::toggleFavorite(const SoundCloudUser& artist)
{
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
    bool added = false;
    for (const SoundCloudUser& artist : artists) {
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
    QJsonArray array;
    for (const SoundCloudUser& artist : std::as_const(m_artists))
        array.append(artist.toJson());
    if (!SettingsStore::instance().setString(QLatin1String(kArtistsKey),
                                             QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))))
        qDebug().noquote() << "[FavoriteArtistsManager] save error: the settings file could not be written";
}

}  // namespace sorvane

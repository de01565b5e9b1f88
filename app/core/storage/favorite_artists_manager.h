#pragma once

#include "core/models/soundcloud_user.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>

namespace sorvane {

class CollectionFile;

// The followed artists of every service, newest first, in a file of their own
// ("sorvane_favorite_artists.json", see CollectionFile).
class FavoriteArtistsManager : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    static constexpr const char* kArtistsKey = "sorvane_favorite_artists";

    explicit FavoriteArtistsManager(QObject* parent = nullptr);
    ~FavoriteArtistsManager() override;

    static FavoriteArtistsManager& instance();
    static void resetInstance();

    QCoro::Task<> init();

    QList<SoundCloudUser> artists() const { return m_artists; }
    int count() const { return static_cast<int>(m_artists.size()); }
    Q_INVOKABLE bool isFavorite(qint64 id) const;
    void toggleFavorite(const SoundCloudUser& artist);
    void removeFavorite(qint64 id);
    // Adds, in list order, the artists with a positive id that are not followed yet.
    void syncWithCloud(const QList<SoundCloudUser>& artists);

private:
    void save();
    void ensureLoaded();

    QList<SoundCloudUser> m_artists;  // newest first
    bool m_initialized = false;
    std::unique_ptr<CollectionFile> m_file;
};

}  // namespace sorvane

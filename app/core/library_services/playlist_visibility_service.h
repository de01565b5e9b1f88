#pragma once

#include "core/models/track_source.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

namespace sorvane {

// The playlists the user hid from the library, as a set of hide keys in the settings store.
class PlaylistVisibilityService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY changed)

public:
    static constexpr const char* kHiddenKeysKey = "sorvane_hidden_playlist_keys_v1";

    explicit PlaylistVisibilityService(QObject* parent = nullptr);

    static PlaylistVisibilityService& instance();
    static void resetInstance();

    QCoro::Task<> init();
    bool isInitialized() const { return m_initialized; }

    // "<member name>:<id>", or "<member name>:title:<trimmed lower-cased title>" when the id is
    // blank or one of the placeholder ids the services send ("null", "null_null", "_").
    static QString makeKey(TrackSource source, const QString& id, const QString& title);

    bool isPlaylistHidden(TrackSource source, const QString& id, const QString& title) const;
    Q_INVOKABLE bool isHidden(const QString& key) const { return m_hidden.contains(key); }
    int hiddenCount() const { return static_cast<int>(m_hidden.size()); }

    Q_INVOKABLE void hide(const QString& key);
    Q_INVOKABLE void toggle(const QString& key);
    Q_INVOKABLE void unhideAll();

private:
    void save();

    QSet<QString> m_hidden;
    bool m_initialized = false;
};

}  // namespace sorvane

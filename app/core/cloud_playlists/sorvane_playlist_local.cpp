// The playlist service: what it keeps on this computer (offline playlists, track signatures, local covers).
#include "core/cloud_playlists/sorvane_playlist_service.h"

#include "core/cloud_playlists/playlist_service_rules.h"
#include "core/platform/settings_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sorvane {

using namespace playlist_service;

// ---- storage

void SorvanePlaylistService::loadTrackSignaturesFromStorage() {
    auto& settings = SettingsStore::instance();
    for (const QString& key : settings.keys()) {
        const std::optional<QString> id = playlistIdFromSignatureKey(key);
        if (!id) continue;
        if (!settings.contains(key)) continue;
        const std::optional<QStringList> value = settings.getStringList(key);
        if (!value) {
            log(QStringLiteral("Error loading cached track signatures: ") + key + QStringLiteral(" is not a list"));
            break;
        }
        m_trackSignatures.insert(*id, *value);
    }
    for (const QString& key : settings.keys()) {
        if (!key.startsWith(QLatin1String("sorvane_pl_cover_"))) continue;
        if (auto cover = settings.getString(key)) {
            const QString id = *playlistIdFromSignatureKey(QString::fromLatin1(kSignaturePrefix) +
                                                           key.mid(QStringLiteral("sorvane_pl_cover_").size()));
            m_localCovers.insert(id, *cover);
        }
    }
    Q_EMIT changed();
}

void SorvanePlaylistService::loadOfflinePlaylistsFromStorage() {
    const std::optional<QString> stored = SettingsStore::instance().getString(QString::fromLatin1(kOfflineKey));
    if (!stored || stored->isEmpty()) return;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
    m_offlinePlaylists.clear();
    if (!document.isArray()) {
        log(QStringLiteral("Error loading offline playlists: ") +
            (parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not an array")));
    } else {
        for (const QJsonValue& item : document.array()) {
            if (!item.isObject()) continue;
            if (auto p = SorvanePlaylist::fromJson(item.toObject())) m_offlinePlaylists.append(std::move(*p));
        }
    }
    Q_EMIT changed();
}

bool SorvanePlaylistService::saveOfflinePlaylistsToStorage() {
    QJsonArray array;
    for (const SorvanePlaylist& p : m_offlinePlaylists) array.append(p.toJson());
    const QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    if (!SettingsStore::instance().setString(QString::fromLatin1(kOfflineKey), text)) {
        log(QStringLiteral("Error saving offline playlists: the settings store refused the write"));
        return false;
    }
    return true;
}

void SorvanePlaylistService::saveTrackSignatures(const QString& playlistId) {
    auto& settings = SettingsStore::instance();
    const auto it = m_trackSignatures.constFind(playlistId);
    const bool ok = it == m_trackSignatures.constEnd() ? settings.remove(signatureKey(playlistId))
                                                       : settings.setStringList(signatureKey(playlistId), *it);
    if (!ok) log(QStringLiteral("Error saving cached track signatures: the settings store refused the write"));
}

void SorvanePlaylistService::addSignatures(const QString& playlistId, const QList<Track>& tracks) {
    QStringList& set = m_trackSignatures[playlistId];
    for (const Track& track : tracks)
        for (const QString& signature : extractSignatures(track))
            if (!set.contains(signature)) set.append(signature);
}

void SorvanePlaylistService::replaceSignatures(const QString& playlistId, const QList<Track>& tracks) {
    m_trackSignatures.remove(playlistId);
    if (tracks.isEmpty()) return;
    addSignatures(playlistId, tracks);
}

void SorvanePlaylistService::removeSignatures(const QString& playlistId, const QList<Track>& tracks) {
    auto it = m_trackSignatures.find(playlistId);
    if (it == m_trackSignatures.end()) return;
    for (const Track& track : tracks)
        for (const QString& signature : extractSignatures(track)) it->removeAll(signature);
}

void SorvanePlaylistService::applyLocalCover(SorvanePlaylist& playlist) const {
    const auto it = m_localCovers.constFind(playlist.id);
    if (it != m_localCovers.constEnd()) playlist.rawCoverUrl = *it;
}

void SorvanePlaylistService::applyLocalCovers(QList<SorvanePlaylist>& list) const {
    if (m_localCovers.isEmpty()) return;
    for (SorvanePlaylist& p : list) applyLocalCover(p);
}

void SorvanePlaylistService::setLocalCover(const QString& playlistId, const std::optional<QString>& path) {
    auto& settings = SettingsStore::instance();
    if (path) {
        m_localCovers.insert(playlistId, *path);
        settings.setString(localCoverKey(playlistId), *path);
    } else if (m_localCovers.remove(playlistId)) {
        settings.remove(localCoverKey(playlistId));
    }
}

}  // namespace sorvane

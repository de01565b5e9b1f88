// The offline manager: its manifest, the stored list of downloaded tracks.
#include "core/storage/offline_manager.h"

#include "core/platform/json_file.h"
#include "core/storage/offline_files.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace sorvane {

using namespace offline_files;

bool OfflineManager::loadManifest()
{
    m_manifest.clear();
    const QString path = QDir(m_folder).filePath(kManifestName);
    const JsonReadResult read = readJsonFile(path, QStringLiteral("[OfflineManager]"));
    if (read.status == JsonReadResult::Status::Missing)
        return true;
    QString aside = read.movedAsidePath;
    if (read.ok() && !read.document.isObject())
        aside = moveAside(path);  // not a manifest: kept, never written over
    if (!read.ok() || !read.document.isObject()) {
        qDebug().noquote() << "[OfflineManager] Failed to init: the manifest could not be read"
                                  + (aside.isEmpty() ? QString() : ", kept as " + aside);
        return false;
    }
    const QJsonArray tracks = read.document.object().value(QLatin1String("tracks")).toArray();
    QSet<QString> seen;
    for (const QJsonValue& value : tracks) {
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.id = object.value(QLatin1String("id")).toString();
        entry.file = object.value(QLatin1String("file")).toString();
        entry.artwork = object.value(QLatin1String("artwork")).toString();
        entry.size = object.value(QLatin1String("size")).toInteger();
        entry.addedAt = QDateTime::fromString(object.value(QLatin1String("addedAt")).toString(), Qt::ISODateWithMs);
        const auto track = Track::fromJson(object.value(QLatin1String("track")));
        if (entry.id.isEmpty() || !track || pathInFolder(entry.file).isEmpty() || seen.contains(entry.id))
            continue;
        if (!pathInFolder(entry.artwork).isEmpty() || entry.artwork.isEmpty()) {
        } else {
            entry.artwork.clear();
        }
        entry.track = *track;
        seen.insert(entry.id);
        m_manifest.append(entry);
    }
    return true;
}

bool OfflineManager::saveManifest()
{
    if (m_folder.isEmpty())
        return false;
    QJsonArray tracks;
    for (const Entry& entry : std::as_const(m_manifest)) {
        tracks.append(QJsonObject{
            {QStringLiteral("id"), entry.id},
            {QStringLiteral("file"), entry.file},
            {QStringLiteral("artwork"), entry.artwork.isEmpty() ? QJsonValue() : QJsonValue(entry.artwork)},
            {QStringLiteral("size"), entry.size},
            {QStringLiteral("addedAt"), entry.addedAt.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("track"), entry.track.toStoredJson()},
        });
    }
    const QJsonObject root{{QStringLiteral("version"), kManifestVersion}, {QStringLiteral("tracks"), tracks}};
    const bool ok = writeJsonFile(QDir(m_folder).filePath(kManifestName), QJsonDocument(root));
    if (!ok)
        qDebug().noquote() << "[OfflineManager] Failed to save the manifest in " + m_folder;
    return ok;
}

const OfflineManager::Entry* OfflineManager::findEntry(const QString& id) const
{
    const QString safe = fileSafeId(id);
    for (const Entry& entry : m_manifest) {
        if (entry.id == id || (!safe.isEmpty() && fileSafeId(entry.id) == safe))
            return &entry;
    }
    return nullptr;
}

QString OfflineManager::legacyAudioFile(const QString& id) const
{
    if (m_folder.isEmpty())
        return {};
    QStringList names{fileSafeId(id)};
    const QString bare = Track::withoutPrefix(id);
    if (bare != id)
        names << fileSafeId(bare);
    else
        for (const QString& prefix : kLegacyPrefixes)
            names << fileSafeId(prefix + id);
    const QDir dir(m_folder);
    for (const QString& name : std::as_const(names)) {
        if (name.isEmpty())
            continue;
        for (const QString& ext : kAudioExtensions) {
            const QString path = dir.filePath(name + QLatin1Char('.') + ext);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
}

}  // namespace sorvane

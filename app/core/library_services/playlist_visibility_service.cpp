/*
 * Keeps the set of hidden playlist keys in memory and mirrors it to the settings store. init fills
 * the set once; hide, toggle and unhideAll change it, announce the change and then write the whole
 * set back. Lookups build the same keys as makeKey, so a key format change would orphan the stored
 * ones.
 */
#include "core/library_services/playlist_visibility_service.h"

#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"

#include <QDebug>

#include <memory>

namespace sorvane {

namespace {
QString titleKey(TrackSource source, const QString& title)
{
    return TrackSourceExtension::name(source) + QStringLiteral(":title:") + title.trimmed().toLower();
}
}  // namespace

PlaylistVisibilityService::PlaylistVisibilityService(QObject* parent) : ObservableService(parent) {}

PlaylistVisibilityService& PlaylistVisibilityService::instance()
{
    return ServiceInstance<PlaylistVisibilityService>::get([] { return new PlaylistVisibilityService(); });
}

void PlaylistVisibilityService::resetInstance()
{
    ServiceInstance<PlaylistVisibilityService>::reset();
}

QCoro::Task<> PlaylistVisibilityService::init()
{
    if (m_initialized)
        co_return;
    try {
        auto& settings = SettingsStore::instance();
        const QString key = settings.keyWithLegacyFallback(QLatin1String(kHiddenKeysKey));
        // A stored value of the wrong type throws here, so m_initialized stays false and a later
        // init tries again.
        if (settings.contains(key) && !settings.getStringList(key))
            throw std::runtime_error("the stored hidden playlists are not a list of texts");
        const QStringList keys = settings.getStringList(key).value_or(QStringList());
        m_hidden = QSet<QString>(keys.begin(), keys.end());
        m_initialized = true;
        Q_EMIT changed();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[PlaylistVisibilityService] Failed to init: " + QString::fromUtf8(e.what());
    }
}

QString PlaylistVisibilityService::makeKey(TrackSource source, const QString& id, const QString& title)
{
    QString trimmed = id.trimmed();
    // "null_123" is reduced to "123", while "null_null" becomes "null" and falls through to the
    // title key.
    if (trimmed.startsWith(QLatin1String("null_")))
        trimmed = trimmed.mid(5).trimmed();
    if (!trimmed.isEmpty() && trimmed != QLatin1String("null") && trimmed != QLatin1String("null_null")
        && trimmed != QLatin1String("_"))
        return TrackSourceExtension::name(source) + QLatin1Char(':') + trimmed;
    return titleKey(source, title);
}

bool PlaylistVisibilityService::isPlaylistHidden(TrackSource source, const QString& id, const QString& title) const
{
    if (m_hidden.contains(makeKey(source, id, title)))
        return true;
    // A playlist hidden by title while it had no usable id stays hidden once it has one. A blank
    // title is not looked up, because untitled playlists of one source would share that key.
    return !title.trimmed().isEmpty() && m_hidden.contains(titleKey(source, title));
}

void PlaylistVisibilityService::hide(const QString& key)
{
    if (m_hidden.contains(key))
        return;
    m_hidden.insert(key);
    Q_EMIT changed();
    save();
}

void PlaylistVisibilityService::toggle(const QString& key)
{
    // remove returns false when the key was absent, which is the case that inserts it.
    if (!m_hidden.remove(key))
        m_hidden.insert(key);
    Q_EMIT changed();
    save();
}

void PlaylistVisibilityService::unhideAll()
{
    if (m_hidden.isEmpty())
        return;
    m_hidden.clear();
    Q_EMIT changed();
    save();
}

void PlaylistVisibilityService::save()
{
    QStringList keys(m_hidden.begin(), m_hidden.end());
    // QSet has no fixed order, so sorting makes equal sets produce the same stored list.
    keys.sort();
    if (!SettingsStore::instance().setStringList(QLatin1String(kHiddenKeysKey), keys))
        qDebug().noquote() << "[PlaylistVisibilityService] Save error: the settings file could not be written";
}

}  // namespace sorvane

/*
 * Lists the plugins found as sub-folders of a folder in the user's documents, each described by a
 * plugin.json. init() settles the folder and loads the disabled ids from the settings;
 * reloadPlugins() then scans on a worker thread and combines the manifests with those ids.
 * togglePlugin() updates both the list and the stored ids. The views read the result through
 * pluginList() and are told of new content by changed().
 */
#include "plugin_manager.h"

#include "core/platform/app_paths.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"

#include <QCoroFuture>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>

#include <memory>

namespace sorvane {

namespace {

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[PluginManager] ") + line; }

// A text field: any JSON value in its text form; null or missing keeps the default.
void readText(const QJsonObject& json, const char* key, QString& field) {
    const QJsonValue v = json.value(QLatin1String(key));
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return;
    case QJsonValue::String: field = v.toString(); return;
    case QJsonValue::Bool: field = v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); return;
    // Seventeen significant digits are enough to carry a double without loss; whole numbers stay
    // short, so 2 reads "2".
    case QJsonValue::Double: field = QString::number(v.toDouble(), 'g', 17); return;
    case QJsonValue::Array: field = QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)); return;
    case QJsonValue::Object: field = QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)); return;
    }
}

// Keeps only digits and dots, so "v1.2-beta" gives 1, 2, 0. An empty part, or one too large for an
// int, counts as 0, and the result has at least three entries, which versionAtLeast() relies on
// when it indexes.
QList<int> versionParts(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
    QList<int> parts;
    for (const QString& part : cleaned.split(QLatin1Char('.'))) {
        bool ok = false;
        const int n = part.toInt(&ok);
        parts.append(ok ? n : 0);
    }
    while (parts.size() < 3) parts.append(0);
    return parts;
}

struct ScanResult {
    QList<PluginManifest> found;
    bool failed = false;
};

// One pass over the folder's direct sub-folders, off the UI thread.
ScanResult scan(const QString& directory) {
    // Works on its argument and local values alone, touching no manager state, so it needs no lock
    // while running on a worker thread.
    ScanResult result;
    QDir dir(directory);
    // A missing folder gives an empty list.
    if (!dir.exists()) return result;
    // Hidden folders count too, and the order is whatever the file system returns.
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString folder = directory + QLatin1Char('/') + entry.fileName();
        const QString manifest = folder + QStringLiteral("/plugin.json");
        // A folder without a manifest is simply not a plugin and is passed over without a log
        // line. The failures further down are logged, and each costs only its own plugin, as the
        // loop goes on.
        if (!QFileInfo(manifest).isFile()) continue;
        QFile file(manifest);
        if (!file.open(QIODevice::ReadOnly)) {
            log(QStringLiteral("Failed to parse ") + manifest + QStringLiteral(": ") + file.errorString());
            continue;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError) {
            log(QStringLiteral("Failed to parse ") + manifest + QStringLiteral(": ") + error.errorString());
            continue;
        }
        if (!doc.isObject()) {
            log(QStringLiteral("Failed to parse ") + manifest + QStringLiteral(": the manifest is not a JSON object"));
            continue;
        }
        QString why;
        std::optional<PluginManifest> record = PluginManifest::fromJson(doc.object(), folder, &why);
        if (!record) {
            log(QStringLiteral("Failed to parse ") + manifest + QStringLiteral(": ") + why);
            continue;
        }
        result.found.append(*record);
    }
    return result;
}

}  // namespace

// ---- the manifest

std::optional<PluginManifest> PluginManifest::fromJson(const QJsonObject& json, const QString& path, QString* error) {
    // Starts from the default field values, so a manifest needs to name only what differs.
    PluginManifest m;
    readText(json, "id", m.id);
    readText(json, "name", m.name);
    readText(json, "version", m.version);
    readText(json, "minAppVersion", m.minAppVersion);
    readText(json, "author", m.author);
    readText(json, "description", m.description);
    readText(json, "type", m.type);
    const QJsonValue enabled = json.value(QLatin1String("enabled"));
    // Stricter than the text fields: null or missing keeps the default, but 1 or "true" in quotes
    // rejects the whole manifest. The reason is written only if the caller passed somewhere to put
    // it.
    if (enabled.isBool()) {
        m.enabled = enabled.toBool();
    } else if (!enabled.isNull() && !enabled.isUndefined()) {
        if (error) *error = QStringLiteral("\"enabled\" is not a boolean");
        return std::nullopt;
    }
    QString icon;
    const QJsonValue iconValue = json.value(QLatin1String("iconUrl"));
    // Left unset for null or missing, so that toJson() can omit the key instead of writing an
    // empty text.
    if (!iconValue.isNull() && !iconValue.isUndefined()) {
        readText(json, "iconUrl", icon);
        m.iconUrl = icon;
    }
    m.path = path;
    return m;
}

// The folder path is not written; fromJson() takes it as an argument instead of reading it from
// the JSON.
QJsonObject PluginManifest::toJson() const {
    QJsonObject o{{"id", id}, {"name", name}, {"version", version}, {"minAppVersion", minAppVersion},
                  {"author", author}, {"description", description}, {"type", type}, {"enabled", enabled}};
    if (iconUrl) o.insert(QStringLiteral("iconUrl"), *iconUrl);
    return o;
}

PluginManifest PluginManifest::copyWith(bool enabledNow) const {
    PluginManifest copy = *this;
    copy.enabled = enabledNow;
    return copy;
}

bool PluginManifest::versionAtLeast(const QString& version, const QString& minimum) {
    const QList<int> app = versionParts(version);
    const QList<int> min = versionParts(minimum);
    // The first differing part decides, compared as numbers: 1.10.0 passes a minimum of 1.9.5
    // because 10 > 9. Equal versions pass, and a fourth part is ignored.
    for (int i = 0; i < 3; ++i) {
        if (app[i] > min[i]) return true;
        if (app[i] < min[i]) return false;
    }
    return true;
}

bool PluginManifest::isCompatibleWith() const {
    return versionAtLeast(QString::fromLatin1(PluginManager::kAppVersion), minAppVersion);
}

// ---- the manager

PluginManager& PluginManager::instance() {
    return ServiceInstance<PluginManager>::get([] { return new PluginManager(); });
}

void PluginManager::resetInstance() { ServiceInstance<PluginManager>::reset(); }

QByteArray PluginManager::sampleManifestJson() {
    // QJsonObject sorts its keys; the sample keeps the manifest's own order.
    const QString text = QString::fromUtf8(
        "{\n"
        "  \"id\": \"sample_theme_mod\",\n"
        "  \"name\": \"Пример мода (Sample Mod)\",\n"
        "  \"version\": \"1.0.0\",\n"
        "  \"minAppVersion\": \"1.0.0\",\n"
        "  \"author\": \"Sorvane Community\",\n"
        "  \"description\": \"Демонстрационный мод. Вы можете создавать свои дополнения в этой папке.\",\n"
        "  \"type\": \"theme\",\n"
        "  \"enabled\": true\n"
        "}");
    return text.toUtf8();
}

QCoro::Task<> PluginManager::init() {
    // The flag is set only after a full run, so a call that stopped for want of a folder can be
    // repeated.
    if (m_initialized) co_return;
    m_disabledIds.clear();
    // Duplicates in the stored list are dropped, keeping the first of each and the order.
    for (const QString& id : SettingsStore::instance().getStringList(QString::fromLatin1(kDisabledKey)).value_or(QStringList()))
        if (!m_disabledIds.contains(id)) m_disabledIds.append(id);
    const QString documents = AppPaths::documents();
    if (documents.isEmpty()) {
        log(QStringLiteral("Init error: no documents folder"));
        co_return;
    }
    m_directory = documents + QStringLiteral("/sorvane_plugins");
    // The sample is written only when the folder has just been created, so a user who deletes the
    // sample does not get it back at the next start.
    if (!QFileInfo::exists(m_directory)) {
        if (!QDir().mkpath(m_directory)) {
            log(QStringLiteral("Init error: cannot create ") + m_directory);
            // An empty directory is the mark for "no folder": reloadPlugins() and
            // openPluginsDirectory() return at once on it.
            m_directory.clear();
            co_return;
        }
        createWelcomeSampleMod();
    }
    co_await reloadPlugins();
    m_initialized = true;
    Q_EMIT changed();
}

void PluginManager::createWelcomeSampleMod() {
    const QString folder = m_directory + QLatin1Char('/') + QLatin1String(kSampleFolder);
    // Whatever already exists under this name is left untouched.
    if (QFileInfo::exists(folder)) return;
    QFile file(folder + QStringLiteral("/plugin.json"));
    // The folder has to be made before the file is opened, since opening does not create missing
    // parent folders.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly)) {
        log(QStringLiteral("Error creating sample mod: ") + file.errorString());
        return;
    }
    const QByteArray bytes = sampleManifestJson();
    if (file.write(bytes) != bytes.size()) log(QStringLiteral("Error creating sample mod: ") + file.errorString());
}

QCoro::Task<> PluginManager::reloadPlugins() {
    if (m_directory.isEmpty()) co_return;
    // Numbers each reload so that the latest wins. If a second one starts while the first is
    // scanning, the first wakes with 1 against a current 2 and drops its result.
    const quint64 generation = ++m_reloadGeneration;
    m_plugins.clear();
    // The manager can be destroyed while the scan runs. After the wait this pointer must be tested
    // before any member is read, which is why it stands first in the condition below.
    QPointer<PluginManager> self(this);
    // The future first: a temporary inside co_await is destroyed twice by this compiler.
    QFuture<ScanResult> scanning = QtConcurrent::run(scan, m_directory);
    const ScanResult result = co_await scanning;
    // A later reload started meanwhile: its scan is the list.
    if (!self || generation != m_reloadGeneration) co_return;
    QList<PluginManifest> list;
    // The disabled ids alone decide the flag here, replacing the manifest's own value: a plugin
    // whose file says false is listed as enabled unless its id is among them.
    for (const PluginManifest& m : result.found) list.append(m.copyWith(!m_disabledIds.contains(m.id)));
    m_plugins = list;
    if (result.failed) co_return;
    Q_EMIT changed();
}

void PluginManager::togglePlugin(const QString& id, bool enabled) {
    const auto it = std::find_if(m_plugins.begin(), m_plugins.end(), [&](const PluginManifest& m) { return m.id == id; });
    // An unknown id changes nothing, in the list or in the settings.
    if (it == m_plugins.end()) return;
    // Only disabled ids are stored, so a newly added plugin starts enabled. The check on the other
    // branch keeps an id from being listed twice.
    if (enabled) m_disabledIds.removeAll(id);
    else if (!m_disabledIds.contains(id)) m_disabledIds.append(id);
    *it = it->copyWith(enabled);
    Q_EMIT changed();
    SettingsStore::instance().setStringList(QString::fromLatin1(kDisabledKey), m_disabledIds);
}

int PluginManager::activePluginsCount() const {
    // Being enabled is not enough: a plugin that asks for a newer app version is not counted.
    return int(std::count_if(m_plugins.begin(), m_plugins.end(),
                             [](const PluginManifest& m) { return m.enabled && m.isCompatibleWith(); }));
}

bool PluginManager::openPluginsDirectory() {
    if (m_directory.isEmpty()) return false;
    // The folder may have been removed since init(), so it is made again before being shown.
    if (!QFileInfo::exists(m_directory) && !QDir().mkpath(m_directory)) {
        log(QStringLiteral("Open dir error: cannot create ") + m_directory);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_directory))) {
        log(QStringLiteral("Open dir error: no file manager opened ") + m_directory);
        return false;
    }
    return true;
}

QVariantList PluginManager::pluginList() const {
    // A copy of the present state, with compatibility worked out at each call. Later toggles do
    // not reach it, so a view has to ask again after changed().
    QVariantList out;
    for (const PluginManifest& m : m_plugins)
        out.append(QVariantMap{{QStringLiteral("id"), m.id}, {QStringLiteral("name"), m.name},
                               {QStringLiteral("version"), m.version}, {QStringLiteral("minAppVersion"), m.minAppVersion},
                               {QStringLiteral("author"), m.author}, {QStringLiteral("description"), m.description},
                               {QStringLiteral("enabled"), m.enabled}, {QStringLiteral("compatible"), m.isCompatibleWith()}});
    return out;
}

}  // namespace sorvane

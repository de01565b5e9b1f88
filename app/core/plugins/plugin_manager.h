#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace sorvane {

// One "plugin.json" as read; immutable.
struct PluginManifest {
    QString id = QStringLiteral("unknown_plugin");
    QString name = QString::fromUtf8("Безымянный плагин");
    QString version = QStringLiteral("1.0.0");
    QString minAppVersion = QStringLiteral("1.0.0");
    QString author = QString::fromUtf8("Аноним");
    QString description;
    QString type = QStringLiteral("general");
    bool enabled = true;
    std::optional<QString> iconUrl;
    QString path;

    // Empty with `error` set when "enabled" is neither a boolean nor null.
    static std::optional<PluginManifest> fromJson(const QJsonObject& json, const QString& path, QString* error = nullptr);
    QJsonObject toJson() const;
    PluginManifest copyWith(bool enabledNow) const;
    // Against the application's version: the first three numeric parts compared in order.
    bool isCompatibleWith() const;
    static bool versionAtLeast(const QString& version, const QString& minimum);
};

// The plug-in folder ("sorvane_plugins" in the documents folder) and its manifests, each switched
// on or off by the user; the switched-off ids are kept in the settings store.
class PluginManager : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QVariantList plugins READ pluginList NOTIFY changed)
    Q_PROPERTY(int activePluginsCount READ activePluginsCount NOTIFY changed)
    Q_PROPERTY(QString appVersion READ appVersionText CONSTANT)

public:
    static constexpr const char* kAppVersion = "1.0.0";
    static constexpr const char* kDisabledKey = "sorvane_disabled_plugins_list";
    static constexpr const char* kSampleFolder = "sample_theme_mod";

    static PluginManager& instance();
    static void resetInstance();

    QCoro::Task<> init();
    QCoro::Task<> reloadPlugins();
    void togglePlugin(const QString& id, bool enabled);
    // Creates the folder when it has gone, then shows it in the file manager; false when nothing
    // could show it.
    bool openPluginsDirectory();

    QList<PluginManifest> plugins() const { return m_plugins; }
    int activePluginsCount() const;
    bool initialized() const { return m_initialized; }
    QString pluginsDirectory() const { return m_directory; }
    static QByteArray sampleManifestJson();

    Q_INVOKABLE void reload() { reloadPlugins(); }
    Q_INVOKABLE void toggle(const QString& id, bool enabled) { togglePlugin(id, enabled); }
    Q_INVOKABLE bool openFolder() { return openPluginsDirectory(); }

private:
    PluginManager() = default;
    void createWelcomeSampleMod();
    QVariantList pluginList() const;
    QString appVersionText() const { return QString::fromLatin1(kAppVersion); }

    QString m_directory;
    QList<PluginManifest> m_plugins;
    QStringList m_disabledIds;
    bool m_initialized = false;
    // Each reload's number: only the latest one's scan becomes the list, so reloads that overlap
    // never list a manifest twice.
    quint64 m_reloadGeneration = 0;
};

}  // namespace sorvane

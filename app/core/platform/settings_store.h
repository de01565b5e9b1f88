#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace sorvane {

// The key-value settings of the whole application: one JSON file, read once, every change written
// atomically. Values are bool, int, double, string or string list; a getter for another type than
// the stored one answers as if the key were missing.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    explicit SettingsStore(QString filePath, QObject* parent = nullptr);
    ~SettingsStore() override;

    // The process-wide store at "<roaming>/settings.json".
    static SettingsStore& instance();
    // Drops the process-wide store; the next instance() reads the file again (a restart in tests).
    static void resetInstance();

    QString filePath() const { return m_path; }

    bool contains(const QString& key) const;
    QStringList keys() const;

    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setString(const QString& key, const QString& value);
    bool setStringList(const QString& key, const QStringList& value);
    bool remove(const QString& key);
    bool clear();

    // Key under which an older release stored `key`: "sorvane_x" was "tavrine_x". Empty when none.
    static QString legacyKey(const QString& key);
    // `key` when present, else its legacy key when that is present, else `key`. For the owning services
    // that read the former prefix; writes always go to the new key.
    QString keyWithLegacyFallback(const QString& key) const;

    // Writes the current values; answers false when the file could not be written.
    bool flush();

Q_SIGNALS:
    void changed(const QString& key);

private:
    bool store(const QString& key, const QJsonValue& value);

    QString m_path;
    QJsonObject m_values;
};

}  // namespace sorvane

#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace sorvane {

class DeferredFileWriter;

// The key-value settings of the whole application: one JSON file, read once. Changes are gathered for
// a short moment and written atomically on a worker thread (a volume step costs the UI thread nothing
// but the hand-over); flush() writes at once and the store writes what is pending when it goes.
// Values are bool, int, double, string or string list; a getter for another type than the stored one
// answers as if the key were missing. Large collections live in files of their own (collection_file.h).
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

    // Writes the current values now, on the calling thread; answers false when the file could not be
    // written. The setters answer false only while an unread file blocks every write.
    bool flush();
    void setWriteDelayMs(int ms);

Q_SIGNALS:
    void changed(const QString& key);

private:
    bool store(const QString& key, const QJsonValue& value);
    void scheduleWrite();

    QString m_path;
    QJsonObject m_values;
    std::unique_ptr<DeferredFileWriter> m_writer;
    // The file exists but could not be read nor moved aside: nothing is written over it.
    bool m_blocked = false;
};

}  // namespace sorvane

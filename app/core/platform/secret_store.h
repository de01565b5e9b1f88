#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace sorvane {

// Tokens, cookies and passwords. They go to the desktop keychain (Secret Service); where none answers
// or a write to it fails, to one JSON file that only the current user can read. Reads and removals
// cover both places. They never go to the settings file or the log.
class SecretStore : public QObject {
    Q_OBJECT
public:
    enum class Backend { Automatic, Keychain, File };

    explicit SecretStore(QString fallbackFilePath, Backend backend = Backend::Automatic, QObject* parent = nullptr);

    static SecretStore& instance();
    static void resetInstance();

    QCoro::Task<std::optional<QString>> read(const QString& key);
    QCoro::Task<bool> write(const QString& key, const QString& value);
    QCoro::Task<bool> remove(const QString& key);

    // Which backend served the last call: false until a keychain call failed to reach a keychain.
    bool usingFileFallback() const { return m_keychainUnavailable || m_backend == Backend::File; }
    QString fallbackFilePath() const { return m_filePath; }

    static constexpr const char* kServiceName = "com.sorvane.sorvane";

private:
    bool useKeychain() const;
    void loadFile();
    bool saveFile();
    bool removeFromFile(const QString& key);

    QString m_filePath;
    Backend m_backend;
    bool m_keychainUnavailable = false;
    bool m_fileLoaded = false;
    bool m_fileBlocked = false;  // the file is there but could not be read or set aside
    QJsonObject m_fileObject;
    QHash<QString, QString> m_fileValues;
};

}  // namespace sorvane

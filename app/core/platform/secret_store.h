#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace sorvane {

// Tokens, cookies and passwords. They go to the desktop keychain (Secret Service); where none answers
// in time or a write to it fails, to one JSON file that only the current user can read. Reads and removals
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

    // True when the private file is in use: the backend, no keychain on this desktop, or a write the
    // keychain could not take.
    bool usingFileFallback() const { return m_backend == Backend::File || m_keychainAbsent || m_wroteToFile; }
    QString fallbackFilePath() const { return m_filePath; }

    static constexpr const char* kServiceName = "com.sorvane.sorvane";
    // The attributes the keychain library files an entry under in the Secret Service: this service
    // name and the key.
    static constexpr const char* kServiceAttribute = "server";
    static constexpr const char* kKeyAttribute = "user";
    // How long one keychain call may take before the keychain counts as absent for the run.
    static constexpr std::chrono::milliseconds kKeychainTimeout{5000};

private:
    enum class Presence { Absent, Present, Unknown, Unanswered };
    QCoro::Task<Presence> presenceInKeychain(const QString& key);
    bool useKeychain() const;
    void loadFile();
    bool saveFile();
    bool removeFromFile(const QString& key);
    void noteKeychainError(int error);
    void noteKeychainTimeout();

    QString m_filePath;
    Backend m_backend;
    bool m_keychainAbsent = false;    // none on this desktop: not asked again
    bool m_keychainAnswered = false;  // it served a call in this run
    bool m_wroteToFile = false;
    bool m_fileLoaded = false;
    bool m_fileBlocked = false;  // the file is there but could not be read or set aside
    QJsonObject m_fileObject;
    QHash<QString, QString> m_fileValues;
};

// The secret under `key`. A value an older release left in the clear in the settings file under the same
// key is still read, and moved to the secret store (the plain copy goes once the store kept it). An
// empty value counts as none.
QCoro::Task<std::optional<QString>> readSecretMovingFromSettings(QString key);

}  // namespace sorvane

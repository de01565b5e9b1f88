#include "secret_store.h"

#include "app_paths.h"
#include "json_file.h"
#include "service_instance.h"
#include "settings_store.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <qt6keychain/keychain.h>

#include <memory>

namespace sorvane {
namespace {

const QString kComponent = QStringLiteral("[SecretStore]");

// A keychain error that means the keychain could not serve the call (as opposed to "no such entry").
bool isUnavailable(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}

// Of those, the ones that mean there is no keychain on this desktop at all: not asked again.
bool isAbsent(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented;
}

// Empty when the keychain did not answer in time. A job that answered is left to the caller to read
// its result; one that did not is let go to delete itself if its answer ever comes, since the
// keychain library still holds it.
QCoro::Task<std::optional<QKeychain::Error>> runJob(std::unique_ptr<QKeychain::Job>& job) {
    job->setAutoDelete(false);
    job->start();
    const auto finished = co_await qCoro(job.get(), &QKeychain::Job::finished, SecretStore::kKeychainTimeout);
    if (finished) co_return job->error();
    job->setAutoDelete(true);
    (void)job.release();
    co_return std::nullopt;
}

// The keychain library files its entries in the Secret Service through libsecret, except in a KDE
// session (its own wallet first) or where libsecret is not installed. Only then does the Secret
// Service's answer stand for the library's.
bool secretServiceDecides() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.value(QStringLiteral("XDG_CURRENT_DESKTOP")).contains(QLatin1String("KDE"), Qt::CaseInsensitive) ||
        env.contains(QStringLiteral("KDE_SESSION_VERSION")) || env.contains(QStringLiteral("KDE_FULL_SESSION")))
        return false;
    const QString desktop = env.value(QStringLiteral("DESKTOP_SESSION")).toLower();
    if (desktop.contains(QLatin1String("kde")) || desktop.contains(QLatin1String("plasma"))) return false;
    static const bool installed = [] {
        for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib",
                                "/usr/local/lib", "/usr/lib/aarch64-linux-gnu"})
            if (QFileInfo::exists(QString::fromLatin1(dir) + QStringLiteral("/libsecret-1.so.0"))) return true;
        return false;
    }();
    return installed;
}

}  // namespace

SecretStore::SecretStore(QString fallbackFilePath, Backend backend, QObject* parent)
    : QObject(parent), m_filePath(std::move(fallbackFilePath)), m_backend(backend) {}

SecretStore& SecretStore::instance() {
    return ServiceInstance<SecretStore>::get(
        [] { return new SecretStore(AppPaths::roamingAppData() + QStringLiteral("/secrets.json")); });
}

void SecretStore::resetInstance() { ServiceInstance<SecretStore>::reset(); }

bool SecretStore::useKeychain() const { return m_backend != Backend::File && !m_keychainAbsent; }

// One rule for both places: the file holds a key only when its latest write could not reach the
// keychain, so a copy in the file is the newer one. Reads look at the file first, then the keychain;
// a write that reaches the keychain drops the file's copy; a removal clears both.
QCoro::Task<std::optional<QString>> SecretStore::read(const QString& key) {
    if (m_backend != Backend::Keychain) {
        loadFile();
        const auto it = m_fileValues.constFind(key);
        if (it != m_fileValues.constEnd()) co_return *it;
    }
    if (!useKeychain()) co_return std::nullopt;
    switch (co_await presenceInKeychain(key)) {
    case Presence::Absent:
        noteKeychainError(QKeychain::EntryNotFound);
        co_return std::nullopt;
    case Presence::Unanswered:
        noteKeychainTimeout();
        co_return std::nullopt;
    case Presence::Present:
    case Presence::Unknown:
        break;
    }
    auto* read = new QKeychain::ReadPasswordJob(QString::fromLatin1(kServiceName));
    std::unique_ptr<QKeychain::Job> job(read);
    read->setKey(key);
    const std::optional<QKeychain::Error> error = co_await runJob(job);
    if (!error) {
        noteKeychainTimeout();
        co_return std::nullopt;
    }
    noteKeychainError(*error);
    if (*error == QKeychain::NoError) co_return read->textData();
    co_return std::nullopt;
}

QCoro::Task<bool> SecretStore::write(const QString& key, const QString& value) {
    if (useKeychain()) {
        auto* write = new QKeychain::WritePasswordJob(QString::fromLatin1(kServiceName));
        std::unique_ptr<QKeychain::Job> job(write);
        write->setKey(key);
        write->setTextData(value);
        const std::optional<QKeychain::Error> error = co_await runJob(job);
        if (!error) {
            noteKeychainTimeout();
            if (m_backend == Backend::Keychain) co_return false;
        } else {
            noteKeychainError(*error);
            if (*error == QKeychain::NoError) co_return m_backend == Backend::Keychain || removeFromFile(key);
            if (!isUnavailable(*error) || m_backend == Backend::Keychain) co_return false;
            if (!m_keychainAbsent)
                qDebug().noquote() << kComponent << "Keychain write failed, using the private file";
        }
    }
    loadFile();
    if (m_fileBlocked) co_return false;
    const std::optional<QString> previous =
        m_fileValues.contains(key) ? std::optional<QString>(m_fileValues.value(key)) : std::nullopt;
    m_fileValues.insert(key, value);
    if (saveFile()) {
        m_wroteToFile = true;
        co_return true;
    }
    // What the store answers stays what the file holds.
    if (previous) m_fileValues.insert(key, *previous);
    else m_fileValues.remove(key);
    co_return false;
}

// Both places, whichever served the last write: a sign-out leaves no copy behind.
QCoro::Task<bool> SecretStore::remove(const QString& key) {
    bool removed = true;
    const Presence presence = useKeychain() ? co_await presenceInKeychain(key) : Presence::Unknown;
    if (presence == Presence::Absent) {
        noteKeychainError(QKeychain::EntryNotFound);
    } else if (presence == Presence::Unanswered) {
        const bool answeredBefore = m_keychainAnswered;
        noteKeychainTimeout();
        if (answeredBefore || m_backend == Backend::Keychain) removed = false;
    } else if (useKeychain()) {
        std::unique_ptr<QKeychain::Job> job(new QKeychain::DeletePasswordJob(QString::fromLatin1(kServiceName)));
        job->setKey(key);
        const bool answeredBefore = m_keychainAnswered;
        const std::optional<QKeychain::Error> error = co_await runJob(job);
        // A keychain that answered before and fails now may still hold a copy.
        if (!error) {
            noteKeychainTimeout();
            if (answeredBefore || m_backend == Backend::Keychain) removed = false;
        } else {
            noteKeychainError(*error);
            if (*error != QKeychain::NoError && *error != QKeychain::EntryNotFound && !m_keychainAbsent)
                removed = false;
        }
    }
    if (m_backend != Backend::Keychain) removed = removeFromFile(key) && removed;
    co_return removed;
}

// Asked of the Secret Service over the bus connection the process has anyway: the keychain library
// loads libsecret and, with it, GLib's object and I/O libraries (3.7 MB resident here). Most starts
// read keys that were never stored; for those it is not loaded at all. The search needs no session and
// no unlocking; a locked entry counts as there.
QCoro::Task<SecretStore::Presence> SecretStore::presenceInKeychain(const QString& key) {
    if (!secretServiceDecides()) co_return Presence::Unknown;
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) co_return Presence::Unknown;
    // Named after its address: a process that moves to another bus (tests) gets a new connection.
    const QString name = QStringLiteral("sorvane-secret-search ") + QString::fromUtf8(address);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), name);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        co_return Presence::Unknown;
    }
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(registered);
    QMap<QString, QString> attributes;
    attributes.insert(QString::fromLatin1(kServiceAttribute), QString::fromLatin1(kServiceName));
    attributes.insert(QString::fromLatin1(kKeyAttribute), key);
    search << QVariant::fromValue(attributes);
    QDBusPendingCallWatcher watcher(bus.asyncCall(search, int(kKeychainTimeout.count())));
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    if (reply.isError()) {
        const QDBusError::ErrorType type = reply.error().type();
        // No reply in time: the library's own call would wait as long.
        if (type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut)
            co_return Presence::Unanswered;
        co_return Presence::Unknown;
    }
    co_return reply.argumentAt<0>().isEmpty() && reply.argumentAt<1>().isEmpty() ? Presence::Absent
                                                                                  : Presence::Present;
}

void SecretStore::noteKeychainError(int code) {
    const auto error = static_cast<QKeychain::Error>(code);
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
        m_keychainAnswered = true;
        return;
    }
    if (m_backend == Backend::Keychain || !isUnavailable(error)) return;
    // One that never answered in this run is not there; one that did has failed this once.
    if (!isAbsent(error) && m_keychainAnswered) return;
    qDebug().noquote() << kComponent << "No keychain answers, using the private file";
    m_keychainAbsent = true;
}

// A keychain that keeps a call waiting (a bus whose Secret Service never replies, an unlock prompt
// nobody can see) is not asked again in this run: every later call would wait as long.
void SecretStore::noteKeychainTimeout() {
    if (m_backend == Backend::Keychain || m_keychainAbsent) return;
    qDebug().noquote() << kComponent << "The keychain did not answer in time, using the private file";
    m_keychainAbsent = true;
}

bool SecretStore::removeFromFile(const QString& key) {
    loadFile();
    if (!m_fileValues.contains(key)) return true;
    if (m_fileBlocked) return false;
    const QString previous = m_fileValues.take(key);
    if (saveFile()) return true;
    m_fileValues.insert(key, previous);
    return false;
}

void SecretStore::loadFile() {
    if (m_fileLoaded) return;
    m_fileLoaded = true;
    const JsonReadResult read = readJsonFile(m_filePath, kComponent);
    if (read.status == JsonReadResult::Status::Unreadable && QFileInfo::exists(m_filePath)) {
        // Still there and unreadable: writing now would replace secrets we never saw.
        m_fileBlocked = true;
        return;
    }
    if (!read.ok()) return;
    if (!read.document.isObject()) {
        const QString aside = moveAside(m_filePath);
        qWarning().noquote() << kComponent << "The private secrets file is not a JSON object, moved aside to" << aside;
        if (aside.isEmpty()) m_fileBlocked = true;
        return;
    }
    m_fileObject = read.document.object();
    for (auto it = m_fileObject.begin(); it != m_fileObject.end(); ++it)
        if (it->isString()) m_fileValues.insert(it.key(), it->toString());
}

bool SecretStore::saveFile() {
    // Members this build does not read are written back as they were.
    QJsonObject object = m_fileObject;
    for (auto it = object.begin(); it != object.end();)
        it = it->isString() ? object.erase(it) : std::next(it);
    for (auto it = m_fileValues.cbegin(); it != m_fileValues.cend(); ++it) object.insert(it.key(), *it);
    const bool ok = writeJsonFile(m_filePath, QJsonDocument(object), /*ownerOnly=*/true);
    if (!ok) qWarning().noquote() << kComponent << "Cannot write the private secrets file";
    else m_fileObject = object;
    return ok;
}

QCoro::Task<std::optional<QString>> readSecretMovingFromSettings(QString key) {
    std::optional<QString> value = co_await SecretStore::instance().read(key);
    if (value && !value->isEmpty()) co_return value;
    SettingsStore& settings = SettingsStore::instance();
    const std::optional<QString> plain = settings.getString(key);
    if (!plain || plain->isEmpty()) co_return std::nullopt;
    if (co_await SecretStore::instance().write(key, *plain)) settings.remove(key);
    co_return plain;
}

}  // namespace sorvane

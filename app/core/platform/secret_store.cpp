#include "secret_store.h"

#include "app_paths.h"
#include "json_file.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonObject>
#include <qt6keychain/keychain.h>

#include <memory>

namespace sorvane {
namespace {

const QString kComponent = QStringLiteral("[SecretStore]");

std::unique_ptr<SecretStore>& globalStore() {
    static std::unique_ptr<SecretStore> store;
    return store;
}

// A keychain error that means "no keychain here", as opposed to "no such entry".
bool isUnavailable(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}

// The caller keeps the job alive to read its result after the wait.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job* job) {
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

}  // namespace

SecretStore::SecretStore(QString fallbackFilePath, Backend backend, QObject* parent)
    : QObject(parent), m_filePath(std::move(fallbackFilePath)), m_backend(backend) {}

SecretStore& SecretStore::instance() {
    auto& store = globalStore();
    if (!store) store = std::make_unique<SecretStore>(AppPaths::roamingAppData() + QStringLiteral("/secrets.json"));
    return *store;
}

void SecretStore::resetInstance() { globalStore().reset(); }

bool SecretStore::useKeychain() const { return m_backend != Backend::File && !m_keychainUnavailable; }

QCoro::Task<std::optional<QString>> SecretStore::read(const QString& key) {
    if (useKeychain()) {
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(QString::fromLatin1(kServiceName));
        job->setKey(key);
        const QKeychain::Error error = co_await runJob(job.get());
        if (error == QKeychain::NoError) co_return job->textData();
        if (error == QKeychain::EntryNotFound) co_return std::nullopt;
        if (!isUnavailable(error) || m_backend == Backend::Keychain) co_return std::nullopt;
        qDebug().noquote() << kComponent << "Keychain unavailable, using the private file";
        m_keychainUnavailable = true;
    }
    loadFile();
    const auto it = m_fileValues.constFind(key);
    if (it == m_fileValues.constEnd()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<bool> SecretStore::write(const QString& key, const QString& value) {
    if (useKeychain()) {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(QString::fromLatin1(kServiceName));
        job->setKey(key);
        job->setTextData(value);
        const QKeychain::Error error = co_await runJob(job.get());
        if (error == QKeychain::NoError) co_return true;
        if (!isUnavailable(error) || m_backend == Backend::Keychain) co_return false;
        qDebug().noquote() << kComponent << "Keychain unavailable, using the private file";
        m_keychainUnavailable = true;
    }
    loadFile();
    m_fileValues.insert(key, value);
    co_return saveFile();
}

QCoro::Task<bool> SecretStore::remove(const QString& key) {
    if (useKeychain()) {
        auto job = std::make_unique<QKeychain::DeletePasswordJob>(QString::fromLatin1(kServiceName));
        job->setKey(key);
        const QKeychain::Error error = co_await runJob(job.get());
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) co_return true;
        if (!isUnavailable(error) || m_backend == Backend::Keychain) co_return false;
        m_keychainUnavailable = true;
    }
    loadFile();
    if (m_fileValues.remove(key) == 0) co_return true;
    co_return saveFile();
}

void SecretStore::loadFile() {
    if (m_fileLoaded) return;
    m_fileLoaded = true;
    const JsonReadResult read = readJsonFile(m_filePath, kComponent);
    if (!read.ok()) return;
    const QJsonObject object = read.document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it->isString()) m_fileValues.insert(it.key(), it->toString());
}

bool SecretStore::saveFile() {
    QJsonObject object;
    for (auto it = m_fileValues.cbegin(); it != m_fileValues.cend(); ++it) object.insert(it.key(), *it);
    const bool ok = writeJsonFile(m_filePath, QJsonDocument(object), /*ownerOnly=*/true);
    if (!ok) qWarning().noquote() << kComponent << "Cannot write the private secrets file";
    return ok;
}

}  // namespace sorvane

#include "device_id_service.h"

#include "core/platform/settings_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <chrono>
#include <exception>
#include <mutex>

namespace sorvane {
namespace {

struct State {
    std::mutex mutex;
    QString cache;
    std::shared_ptr<MachineIdSource> source;
};

State& state() {
    static State instance;
    return instance;
}

std::shared_ptr<MachineIdSource> currentSource() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.source) s.source = std::make_shared<FileMachineIdSource>();
    return s.source;
}

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

QStringList FileMachineIdSource::defaultPaths() {
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

QString FileMachineIdSource::read() const {
    static const QRegularExpression wellFormed(QStringLiteral("^[0-9a-fA-F]{32}$"));
    for (const QString& path : m_paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString id = QString::fromLatin1(file.readLine(256)).trimmed();
        if (wellFormed.match(id).hasMatch()) return id.toLower();
    }
    return {};
}

QString DeviceIdService::deviceIdFrom(const QString& material) {
    return QStringLiteral("hwid_") + sha256Hex(QString::fromLatin1(kSalt) + material).left(32);
}

QCoro::Task<QString> DeviceIdService::getHWID() {
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.cache.isEmpty()) co_return QString(s.cache);  // a copy: co_return moves from an lvalue
    }
    QString id;
    bool failed = false;
    try {
        QString material = (co_await getMachineGuid()).trimmed();
        if (material.isEmpty()) material = co_await getPersistentDeviceSeed();
        id = deviceIdFrom(material);
    } catch (const std::exception& e) {
        qWarning().noquote() << "[DeviceIdService] Error resolving HWID: " + QString::fromUtf8(e.what());
        failed = true;
    }
    if (failed) id = deviceIdFrom(co_await getPersistentDeviceSeed());
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.cache = id;
    co_return id;
}

QCoro::Task<QString> DeviceIdService::getMachineGuid() { co_return currentSource()->read(); }

QCoro::Task<QString> DeviceIdService::getPersistentDeviceSeed() {
    SettingsStore& settings = SettingsStore::instance();
    const QString key = QString::fromLatin1(kSeedKey);
    if (const QString stored = settings.getString(key).value_or(QString()); !stored.isEmpty()) co_return stored;

    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    const QString material = QString::number(micros)
                             + QSysInfo::machineHostName() + QSysInfo::prettyProductName();
    const QString seed = sha256Hex(material);
    // Written at once (settings writes are otherwise deferred): the seed counts only once it is on disk.
    if (!settings.setString(key, seed) || !settings.flush()) {
        // Not kept on disk: an unstored seed would pose as stable while the next start makes another.
        settings.remove(key);
        co_return QStringLiteral("generic_device_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    }
    co_return seed;
}

void DeviceIdService::setMachineIdSource(std::shared_ptr<MachineIdSource> source) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.source = std::move(source);
}

void DeviceIdService::clearCache() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.cache.clear();
}

}  // namespace sorvane

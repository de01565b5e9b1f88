#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace sorvane {

// Where the machine's own identifier comes from. On this platform it is the systemd machine id, else
// the D-Bus machine id: both are fixed per installation and readable by every user.
class MachineIdSource {
public:
    virtual ~MachineIdSource() = default;
    // The identifier text, or an empty text when none can be read.
    virtual QString read() const = 0;
};

class FileMachineIdSource final : public MachineIdSource {
public:
    static QStringList defaultPaths();  // "/etc/machine-id", "/var/lib/dbus/machine-id"
    explicit FileMachineIdSource(QStringList paths = defaultPaths()) : m_paths(std::move(paths)) {}
    // The first file that holds a well-formed id (32 hexadecimal digits); an "uninitialized" or
    // damaged file is passed over.
    QString read() const override;

private:
    QStringList m_paths;
};

// One stable identifier per installation, sent with the account requests so that the server can tell
// devices apart: "hwid_" + the first 32 hex digits of SHA-256(salt + machine id). The machine id itself
// never leaves the computer. Without a machine id a random seed kept in the settings stands in for it.
class DeviceIdService {
public:
    static constexpr const char* kSalt = "sorvane_device_id_";  // never change: the server knows devices by it
    static constexpr const char* kSeedKey = "sorvane_device_hwid_seed";

    // Never fails; the first result is kept for the life of the process.
    static QCoro::Task<QString> getHWID();
    // The machine's identifier, or an empty text.
    static QCoro::Task<QString> getMachineGuid();
    // The stored seed, made and stored on first use; "generic_device_<ms>" when it cannot be stored.
    static QCoro::Task<QString> getPersistentDeviceSeed();

    // "hwid_" + 32 hex digits derived from `material` (a machine id or a seed).
    static QString deviceIdFrom(const QString& material);

    // Replaces where the machine id is read from (nullptr: the files of this platform).
    static void setMachineIdSource(std::shared_ptr<MachineIdSource> source);
    // Forgets the kept identifier (a new process, in tests).
    static void clearCache();
};

}  // namespace sorvane

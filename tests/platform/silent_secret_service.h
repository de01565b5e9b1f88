#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>

#include <cstdio>

// A Secret Service that owns its name and takes every call without ever replying, as a keyring stuck
// behind an unlock prompt nobody can see does. The test program runs itself as that service when
// started with kSilentServiceArg.
namespace sorvane::test {

inline constexpr const char* kSilentServiceArg = "--silent-secret-service";

class SilentObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

// Prints "ready" once it owns the name, then serves until killed.
inline int runSilentService(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    SilentObject object;
    if (!bus.registerVirtualObject("/", &object, QDBusConnection::SubPath) ||
        !bus.registerService("org.freedesktop.secrets"))
        return 1;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

}  // namespace sorvane::test

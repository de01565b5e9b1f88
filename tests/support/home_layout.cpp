#include "temp_home.h"

// Apart from TempHome, so that a test of a child program links without the stores.
namespace sorvane::test {

QList<QPair<QByteArray, QString>> homeLayout(const QString& home) {
    return {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
        {"TMPDIR", home + QStringLiteral("/tmp")},
    };
}

QProcessEnvironment homeEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : homeLayout(home)) {
        if (name == "TMPDIR") continue;  // the child's temporary files stay where the system keeps them
        env.insert(QString::fromLatin1(name), value);
    }
    return env;
}

QProcessEnvironment offscreenHomeEnvironment(const QString& home) {
    QProcessEnvironment env = homeEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

}  // namespace sorvane::test

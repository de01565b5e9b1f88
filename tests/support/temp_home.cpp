/*
 * Swaps the home variables for a temporary layout and puts the old ones back at the end, dropping
 * the stores at both switches.
 */
#include "temp_home.h"

#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"

#include <QDir>

namespace sorvane::test {
namespace {

// A variable that homeLayout() sets but this list lacks would stay changed afterwards.
const QList<QByteArray> kVariables = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                      "XDG_STATE_HOME", "TMPDIR"};

}  // namespace

TempHome::TempHome() {
    for (const QByteArray& name : kVariables) {
        // Unset and empty are kept apart, so each is restored as it was.
        if (qEnvironmentVariableIsSet(name.constData()))
            m_saved.insert(name, qgetenv(name.constData()));
        else
            m_unset.append(name);
    }
    for (const auto& [name, value] : homeLayout(m_dir.path())) {
        QDir().mkpath(value);
        qputenv(name.constData(), value.toUtf8());
    }
    restart();
}

TempHome::~TempHome() {
    // Runs before the variables return and before m_dir, a member, is destroyed.
    restart();
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) qputenv(it.key().constData(), it.value());
    for (const QByteArray& name : m_unset) qunsetenv(name.constData());
}

void TempHome::restart() {
    SettingsStore::resetInstance();
    SecretStore::resetInstance();
}

}  // namespace sorvane::test

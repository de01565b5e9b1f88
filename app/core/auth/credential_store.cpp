#include "credential_store.h"

#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"

namespace sorvane::credentials {

QCoro::Task<std::optional<QString>> read(QString key) { return readSecretMovingFromSettings(std::move(key)); }

QCoro::Task<bool> write(QString key, QString value) {
    const bool kept = co_await SecretStore::instance().write(key, value);
    if (kept && SettingsStore::instance().contains(key)) SettingsStore::instance().remove(key);
    co_return kept;
}

QCoro::Task<> remove(QString key) {
    co_await SecretStore::instance().remove(key);
    if (SettingsStore::instance().contains(key)) SettingsStore::instance().remove(key);
}

}  // namespace sorvane::credentials

#include "credential_store.h"

#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"

namespace sorvane::credentials {

QCoro::Task<std::optional<QString>> read(QString key) {
    std::optional<QString> value = co_await SecretStore::instance().read(key);
    if (value && !value->isEmpty()) co_return value;
    SettingsStore& settings = SettingsStore::instance();
    const std::optional<QString> plain = settings.getString(key);
    if (!plain || plain->isEmpty()) co_return std::nullopt;
    if (co_await SecretStore::instance().write(key, *plain)) SettingsStore::instance().remove(key);
    co_return plain;
}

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

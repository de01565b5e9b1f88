/*
 * Keeps the interface language in memory and mirrors it in the settings. init() loads the stored
 * choice, and toggle and select both end in setLanguage(), which announces a change before saving
 * it. The stored form is the short name that appLanguageName() writes and appLanguageFromName()
 * reads.
 */
#include "locale_service.h"

#include "core/platform/settings_store.h"

#include <QDebug>

#include <memory>

namespace sorvane {
namespace {

std::unique_ptr<LocaleService>& globalService() {
    static std::unique_ptr<LocaleService> service;
    return service;
}

}  // namespace

LocaleService& LocaleService::instance() {
    auto& service = globalService();
    // The constructor is private, which rules out std::make_unique.
    if (!service) service.reset(new LocaleService());
    return *service;
}

void LocaleService::resetInstance() {
    // In place: whoever listens keeps listening to the one instance.
    LocaleService& service = instance();
    // Emits nothing and leaves the settings alone; the next init() reads them again.
    service.m_language = AppLanguage::ru;
    service.m_initialized = false;
}

QString LocaleService::localeName() const {
    return isEn() ? QStringLiteral("en-US") : QStringLiteral("ru-RU");
}

QCoro::Task<> LocaleService::init() {
    if (m_initialized) co_return;
    try {
        SettingsStore& settings = SettingsStore::instance();
        const QString key = QString::fromLatin1(kLanguageKey);
        // Text that names no known language, such as "de", keeps the current one.
        if (const std::optional<QString> stored = settings.getString(key)) {
            if (const std::optional<AppLanguage> language = appLanguageFromName(*stored)) m_language = *language;
        } else if (settings.contains(key)) {
            // Left as it is: a stored value of another kind is no language and must not stop the start.
            qDebug().noquote() << "[LocaleService] Init error: stored language is not text; keeping"
                               << languageName();
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << "[LocaleService] Init error: " + QString::fromUtf8(error.what());
        // The flag stays false, so a later init() tries again.
        co_return;
    }
    m_initialized = true;
    Q_EMIT changed();
}

QCoro::Task<> LocaleService::setLanguage(AppLanguage language) {
    if (language == m_language) co_return;
    m_language = language;
    Q_EMIT changed();
    // A failed write is only logged: the new language stays active for this run.
    if (!SettingsStore::instance().setString(QString::fromLatin1(kLanguageKey), appLanguageName(language)))
        qDebug().noquote() << "[LocaleService] Persist error: the settings file could not be written";
}

QCoro::Task<> LocaleService::toggleLanguage() {
    co_await setLanguage(isEn() ? AppLanguage::ru : AppLanguage::en);
}

void LocaleService::toggle() { toggleLanguage(); }

// An unknown name is ignored.
void LocaleService::select(const QString& name) {
    if (const std::optional<AppLanguage> language = appLanguageFromName(name))
        setLanguage(*language);
}

}  // namespace sorvane

#include "onboarding_service.h"

#include "core/platform/settings_store.h"

#include <QDebug>

#include <memory>
#include <stdexcept>

namespace sorvane {
namespace {

std::unique_ptr<OnboardingService>& globalService() {
    static std::unique_ptr<OnboardingService> service;
    return service;
}

// The flag under `key`: nullopt when missing; throws when present with another kind of value.
std::optional<bool> readFlag(const SettingsStore& settings, const char* key) {
    const QString name = QString::fromLatin1(key);
    if (!settings.contains(name)) return std::nullopt;
    if (const std::optional<bool> value = settings.getBool(name)) return value;
    throw std::runtime_error(std::string("stored value of ") + key + " is not a truth value");
}

}  // namespace

OnboardingService& OnboardingService::instance() {
    auto& service = globalService();
    if (!service) service.reset(new OnboardingService());
    return *service;
}

void OnboardingService::resetInstance() { instance().m_completed = false; }

QCoro::Task<> OnboardingService::init() {
    try {
        const SettingsStore& settings = SettingsStore::instance();
        std::optional<bool> completed = readFlag(settings, kCompletedKey);
        if (!completed) completed = readFlag(settings, kLegacyCompletedKey);
        m_completed = completed.value_or(false);
    } catch (const std::exception& error) {
        qDebug().noquote() << "[OnboardingService] init error: " + QString::fromUtf8(error.what());
        m_completed = false;
    }
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> OnboardingService::completeOnboarding() {
    m_completed = true;
    Q_EMIT changed();
    if (!SettingsStore::instance().setBool(QString::fromLatin1(kCompletedKey), true))
        qDebug().noquote() << "[OnboardingService] completeOnboarding error: the settings file could not be written";
    co_return;
}

}  // namespace sorvane

#pragma once

#include "core/localization/app_language.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace sorvane {

// The interface language: Russian until the stored choice says otherwise. Views read it to pick the
// text of each Russian/English pair.
class LocaleService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(sorvane::AppLanguage language READ language NOTIFY changed)
    Q_PROPERTY(bool isEn READ isEn NOTIFY changed)
    Q_PROPERTY(QString languageName READ languageName NOTIFY changed)
    // The application frame's locale: "en-US" for English, "ru-RU" otherwise.
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)

public:
    // Has no legacy form: the former prefix is never consulted for it.
    static constexpr const char* kLanguageKey = "sorvane_app_language_v1";

    static LocaleService& instance();
    // Back to the state of a new process (a restart in tests).
    static void resetInstance();

    AppLanguage language() const { return m_language; }
    bool isEn() const { return m_language == AppLanguage::en; }
    bool isInitialized() const { return m_initialized; }
    QString languageName() const { return appLanguageName(m_language); }
    QString localeName() const;
    // The locales the frame declares as supported: English (US) alone.
    static QStringList supportedLocaleNames() { return {QStringLiteral("en-US")}; }

    // Reads the stored language once; later calls do nothing. Notifies also when nothing changed.
    QCoro::Task<> init();
    // Switches at once (notifying), then stores the choice. The current language again does nothing.
    QCoro::Task<> setLanguage(AppLanguage language);
    QCoro::Task<> toggleLanguage();

    // For views.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void select(const QString& languageName);
    Q_INVOKABLE QString pick(const QString& russian, const QString& english) const {
        return isEn() ? english : russian;
    }

private:
    LocaleService() = default;

    AppLanguage m_language = AppLanguage::ru;
    bool m_initialized = false;
};

}  // namespace sorvane

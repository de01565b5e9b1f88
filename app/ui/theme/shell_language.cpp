/*
 * Tells the shell whether to show English: an override decides first, then the locale service if
 * its header was found at build time.
 */
#include "shell_language.h"

#if __has_include("core/localization/locale_service.h")
#include "core/localization/locale_service.h"
#include "core/platform/qml_singleton.h"
#define SORVANE_HAS_LOCALE_SERVICE 1
#endif

#include <QJSEngine>

namespace sorvane {

ShellLanguage& ShellLanguage::instance() {
    static ShellLanguage language;
    return language;
}

ShellLanguage* ShellLanguage::create(QQmlEngine*, QJSEngine*) {
    return qmlSingleton(&instance());
}

ShellLanguage::ShellLanguage() {
#ifdef SORVANE_HAS_LOCALE_SERVICE
    // Passing the signal on makes bindings to isEn read it again when the service's language
    // changes.
    connect(&LocaleService::instance(), &LocaleService::changed, this, &ShellLanguage::changed);
#endif
}

bool ShellLanguage::isEn() const {
    if (m_override >= 0) return m_override == 1;
#ifdef SORVANE_HAS_LOCALE_SERVICE
    return LocaleService::instance().isEn();
#else
    return false;
#endif
}

void ShellLanguage::setOverride(const QString& languageName) {
    // Names other than these two clear the override, which hands the choice back to the service.
    const int value = languageName == QLatin1String("en") ? 1 : languageName == QLatin1String("ru") ? 0 : -1;
    if (value == m_override) return;
    m_override = value;
    Q_EMIT changed();
}

}  // namespace sorvane

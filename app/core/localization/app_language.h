#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace sorvane {

// Own namespace so its meta-object does not clash with other Q_NAMESPACEs of `sorvane`.
namespace AppLanguageMeta {
Q_NAMESPACE

// The stored form is the member name, "en" or "ru".
enum class AppLanguage { en, ru };
Q_ENUM_NS(AppLanguage)
}  // namespace AppLanguageMeta

using AppLanguage = AppLanguageMeta::AppLanguage;

inline QString appLanguageName(AppLanguage language) {
    return language == AppLanguage::en ? QStringLiteral("en") : QStringLiteral("ru");
}

inline std::optional<AppLanguage> appLanguageFromName(const QString& name) {
    if (name == QLatin1String("en")) return AppLanguage::en;
    if (name == QLatin1String("ru")) return AppLanguage::ru;
    return std::nullopt;
}

}  // namespace sorvane

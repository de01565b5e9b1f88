#include "core/search/search_errors.h"

#include <QStringList>

namespace sorvane {

QString SearchErrors::classify(const QString& errorText) {
    struct Row {
        QStringList fragments;
        const char* message;
    };
    // First matching row wins: a socket time-out is a network problem, not a slow service.
    static const Row rows[] = {
        {{QStringLiteral("socket"), QStringLiteral("failed host lookup"), QStringLiteral("network is unreachable")},
         "Проблема с интернетом (нет сети или блокировка DNS)"},
        {{QStringLiteral("timeout")}, "Таймаут соединения (проверьте VPN или сеть)"},
        {{QStringLiteral("403"), QStringLiteral("401"), QStringLiteral("unauthorized")},
         "Ограничение доступа (попробуйте VPN или обновите авторизацию)"},
        {{QStringLiteral("500"), QStringLiteral("502"), QStringLiteral("503")}, "Ошибка на стороне сервиса (сбой сервера)"},
    };
    const QString text = errorText.toLower();
    for (const Row& row : rows) {
        for (const QString& fragment : row.fragments)
            if (text.contains(fragment)) return QString::fromUtf8(row.message);
    }
    return QStringLiteral("Сервис временно не ответил");
}

}  // namespace sorvane

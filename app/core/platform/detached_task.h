#pragma once

#include <QCoroTask>
#include <QDebug>
#include <QString>

#include <exception>

namespace sorvane {

// Starts a task nobody awaits (a view's setter, a property write). What it throws must not escape the
// detached coroutine, so it is logged as "<prefix><what> error: <message>".
inline void startLogged(QCoro::Task<> task, QString prefix, const char* what) {
    [](QCoro::Task<> t, QString logPrefix, const char* name) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (const std::exception& error) {
            qDebug().noquote() << logPrefix + QStringLiteral("%1 error: %2").arg(QLatin1String(name), QString::fromUtf8(error.what()));
        }
    }(std::move(task), std::move(prefix), what);
}

}  // namespace sorvane

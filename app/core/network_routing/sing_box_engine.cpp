#include "core/network_routing/sing_box_engine.h"

#include "core/network_profile/network_profile.h"
#include "core/network_profile/routing_errors.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QJsonDocument>
#include <QLibrary>
#include <QPromise>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace sorvane::network {

namespace {

using CommandFn = const char* (*)(const char*);
using FreeFn = void (*)(const char*);

std::mutex g_directoryMutex;
QString g_directory;

// The library sees one command at a time, whoever calls.
std::mutex g_callMutex;

// What crosses back from the worker: texts only.
struct WorkerResult {
    QString reply;
    int errorKind = 0;  // 0 none, 1 state, 2 platform
    QString message;
};

}  // namespace

void SingBoxEngine::setLibraryDirectory(const QString& directory) {
    std::lock_guard lock(g_directoryMutex);
    g_directory = directory;
}

QString SingBoxEngine::libraryPath() {
    QString directory;
    {
        std::lock_guard lock(g_directoryMutex);
        directory = g_directory;
    }
    if (directory.isEmpty()) directory = QCoreApplication::applicationDirPath();
    return QDir(directory).filePath(QString::fromLatin1(kLibraryFile));
}

QByteArray SingBoxEngine::requestText(const QString& action, const std::optional<QJsonObject>& config,
                                      const QString& engine) {
    return orderedJson({{QStringLiteral("action"), action},
                        {QStringLiteral("engine"), engine.isEmpty() ? QStringLiteral("singbox") : engine},
                        {QStringLiteral("config"), config ? QJsonValue(*config) : QJsonValue(QJsonValue::Null)}});
}

QString SingBoxEngine::invoke(const QByteArray& request) {
    const QString path = libraryPath();
    if (!QFileInfo(path).isFile())
        throw StateError(QStringLiteral("Встроенный движок отсутствует в сборке: ") + QString::fromLatin1(kLibraryFile));

    std::lock_guard lock(g_callMutex);
    // Opened on every call: the loader keeps one copy, so a started engine lives on between calls.
    QLibrary library(path);
    if (!library.load()) throw PlatformError(library.errorString());
    const auto command = reinterpret_cast<CommandFn>(library.resolve("SorvaneCoreCommand"));
    if (!command) throw PlatformError(library.errorString());
    const auto release = reinterpret_cast<FreeFn>(library.resolve("SorvaneCoreFree"));
    if (!release) throw PlatformError(library.errorString());

    // The library gets a buffer of its own that it must neither keep nor free.
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(request.size()) + 1));
    if (!buffer) throw PlatformError(QStringLiteral("out of memory"));
    std::memcpy(buffer, request.constData(), static_cast<size_t>(request.size()));
    buffer[request.size()] = '\0';
    const char* reply = command(buffer);
    std::free(buffer);
    if (!reply) throw StateError(QStringLiteral("Движок не вернул ответ"));
    const QString text = QString::fromUtf8(reply);
    release(reply);
    return text;
}

QCoro::Task<QJsonObject> SingBoxEngine::command(QString action, std::optional<QJsonObject> config, QString engine) {
    const QByteArray request = requestText(action, config, engine);

    QPromise<WorkerResult> promise;
    QFuture<WorkerResult> future = promise.future();
    promise.start();
    std::thread([promise = std::move(promise), request]() mutable {
        WorkerResult result;
        try {
            result.reply = invoke(request);
        } catch (const StateError& error) {
            result.errorKind = 1;
            result.message = error.message();
        } catch (const std::exception& error) {
            result.errorKind = 2;
            result.message = errorText(error);
        }
        promise.addResult(result);
        promise.finish();
    }).detach();

    const WorkerResult result = co_await future;
    if (result.errorKind == 1) throw StateError(result.message);
    if (result.errorKind == 2) throw PlatformError(result.message);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(result.reply.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) throw FormatError(parseError.errorString());
    if (!document.isObject()) throw FormatError(QStringLiteral("the engine's reply is not a JSON object"));
    const QJsonObject reply = document.object();
    const QJsonValue ok = reply.value(QStringLiteral("ok"));
    if (ok.isBool() && ok.toBool()) co_return reply;
    const QJsonValue error = reply.value(QStringLiteral("error"));
    throw StateError(error.isString() ? error.toString() : QStringLiteral("Ошибка встроенного движка"));
}

}  // namespace sorvane::network

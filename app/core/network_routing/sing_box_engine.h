#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace sorvane::network {

// The bridge to the outside proxy engine library: one JSON command in, one JSON reply out. Each call
// runs on a worker thread of its own (the UI thread never waits on the library) and the calls reach
// the library one at a time. The library exports
//   const char* SorvaneCoreCommand(const char* request);   // a reply, or null
//   void SorvaneCoreFree(const char* reply);                // releases a reply, once
class SingBoxEngine {
public:
    static constexpr const char* kLibraryFile = "libsorvane-singbox.so";

    // The reply when its "ok" is exactly true; otherwise throws StateError with the reply's "error"
    // text (or the engine's generic one). A reply that is no JSON object throws FormatError; a missing
    // or broken library throws StateError or PlatformError.
    static QCoro::Task<QJsonObject> command(QString action, std::optional<QJsonObject> config = std::nullopt,
                                            QString engine = QStringLiteral("singbox"));

    // The request text as it goes to the library ("action", "engine", "config" in this order).
    static QByteArray requestText(const QString& action, const std::optional<QJsonObject>& config,
                                  const QString& engine);

    // Where the library is looked for: the running program's folder, unless set here.
    static void setLibraryDirectory(const QString& directory);
    static QString libraryPath();

    // On the calling thread: opens the library, sends `request`, copies and frees the reply.
    static QString invoke(const QByteArray& request);
};

}  // namespace sorvane::network

#pragma once

#include <QNetworkCookie>
#include <QObject>

#include <functional>

namespace sorvane::websignin {

// The calls into Qt WebEngine, from a module of their own that is loaded at the first sign-in page:
// linked into the application, WebEngine and its ninety libraries were loaded and relocated before
// the program's first line on every start, though most starts never show a sign-in page.
struct WebEngineCalls {
    // The sign-in pages' profile (a QQuickWebEngineProfile under `parent`), kept on disk under the
    // given folders; its cookies are loaded, and each addition or removal reaches `changed`.
    QObject* (*makeProfile)(QObject* parent, const QString& storageFolder, const QString& cacheFolder,
                            std::function<void(const QNetworkCookie& cookie, bool added)> changed);
    void (*deleteAllCookies)(QObject* profile);
    const char* (*chromiumVersion)();
};

}  // namespace sorvane::websignin

// The module's one entry point.
extern "C" const sorvane::websignin::WebEngineCalls* sorvane_web_engine_calls();

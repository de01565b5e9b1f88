/*
 * Puts the Qt WebEngine calls behind a table of plain function pointers, which the exported
 * function returns, so the caller needs no link to WebEngine and handles the profile as a bare
 * QObject.
 */
#include "web_engine_module.h"

#include <QWebEngineCookieStore>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace sorvane::websignin {
namespace {

QObject* makeProfile(QObject* parent, const QString& storageFolder, const QString& cacheFolder,
                     std::function<void(const QNetworkCookie&, bool)> changed) {
    auto* profile = new QQuickWebEngineProfile(parent);
    profile->setStorageName(QStringLiteral("sign_in"));
    profile->setPersistentStoragePath(storageFolder);
    profile->setCachePath(cacheFolder);
    profile->setOffTheRecord(false);
    profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::ForcePersistentCookies);
    QWebEngineCookieStore* store = profile->cookieStore();
    // With parent as the context object, both connections end when it is destroyed, and changed is
    // not called after that.
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, parent,
                     [changed](const QNetworkCookie& cookie) { changed(cookie, true); });
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, parent,
                     [changed](const QNetworkCookie& cookie) { changed(cookie, false); });
    // Asked for after the connections, so the stored cookies reach changed as additions too.
    store->loadAllCookies();
    return profile;
}

void deleteAllCookies(QObject* profile) {
    // Null or an object of another class fails the cast and is left alone.
    if (auto* p = qobject_cast<QQuickWebEngineProfile*>(profile)) p->cookieStore()->deleteAllCookies();
}

const char* chromiumVersion() { return qWebEngineChromiumVersion(); }

const WebEngineCalls kCalls{&makeProfile, &deleteAllCookies, &chromiumVersion};

}  // namespace
}  // namespace sorvane::websignin

extern "C" Q_DECL_EXPORT const sorvane::websignin::WebEngineCalls* sorvane_web_engine_calls() {
    return &sorvane::websignin::kCalls;
}

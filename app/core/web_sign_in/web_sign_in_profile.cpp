#include "web_sign_in_profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QNetworkCookie>
#include <QStandardPaths>
#include <QWebEngineCookieStore>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QtWebEngineQuick/QQuickWebEngineProfile>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

namespace sorvane::websignin {
namespace {
bool& runtimeMissing() {
    static bool missing = false;
    return missing;
}
}  // namespace

void prepareProcess() {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
}

std::optional<QString> runtimeVersion() {
    if (runtimeMissing()) return std::nullopt;
    const QString qmldir = QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QStringLiteral("/QtWebEngine/qmldir");
    if (!QFile::exists(qmldir)) return std::nullopt;
    return QString::fromLatin1(qWebEngineChromiumVersion());
}

void setRuntimeMissingForTesting(bool missing) { runtimeMissing() = missing; }

struct WebSignInProfile::Private {
    QQuickWebEngineProfile* profile = nullptr;
};

WebSignInProfile& WebSignInProfile::instance() {
    static WebSignInProfile* profile = [] {
        auto* made = new WebSignInProfile;
        // Lives as long as the application; the views that use it go first.
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return *profile;
}

WebSignInProfile::~WebSignInProfile() { delete d; }

QObject* WebSignInProfile::profile() {
    if (d) return d->profile;
    d = new Private;
    auto* profile = new QQuickWebEngineProfile(this);
    profile->setStorageName(QStringLiteral("sign_in"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/web_sign_in");
    QDir().mkpath(folder);
    profile->setPersistentStoragePath(folder);
    profile->setCachePath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/web_sign_in"));
    profile->setOffTheRecord(false);
    profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::ForcePersistentCookies);
    d->profile = profile;
    QWebEngineCookieStore* store = profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) {
        const Cookie added{QString::fromUtf8(cookie.name()), QString::fromUtf8(cookie.value()), cookie.domain()};
        for (Cookie& known : m_cookies) {
            if (known.name == added.name && known.domain == added.domain) {
                known.value = added.value;
                Q_EMIT cookiesChanged();
                return;
            }
        }
        m_cookies << added;
        Q_EMIT cookiesChanged();
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& cookie) {
        const QString name = QString::fromUtf8(cookie.name());
        m_cookies.removeIf([&](const Cookie& known) { return known.name == name && known.domain == cookie.domain(); });
        Q_EMIT cookiesChanged();
    });
    store->loadAllCookies();
    return profile;
}

void WebSignInProfile::clearCookies() {
    if (!d) profile();
    d->profile->cookieStore()->deleteAllCookies();
    m_cookies.clear();
    Q_EMIT cookiesChanged();
}

}  // namespace sorvane::websignin

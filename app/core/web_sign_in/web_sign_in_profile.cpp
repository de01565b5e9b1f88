#include "web_sign_in_profile.h"

#include "core/web_engine/web_engine_module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QNetworkCookie>
#include <QQuickWindow>
#include <QStandardPaths>

#include <dlfcn.h>
#include <unistd.h>

namespace sorvane::websignin {
namespace {
bool& runtimeMissing() {
    static bool missing = false;
    return missing;
}

constexpr const char* kModuleFile = "libsorvane_web_engine.so";

// The WebEngine module, loaded at its first use: beside the library holding this code, beside the
// program, else where the build put it. Null (and logged) when none loads.
const WebEngineCalls* webEngine() {
    static const WebEngineCalls* calls = []() -> const WebEngineCalls* {
        QStringList candidates;
        Dl_info self{};
        if (::dladdr(reinterpret_cast<void*>(&prepareProcess), &self) && self.dli_fname)
            candidates << QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QLatin1Char('/') + QLatin1String(kModuleFile);
        candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kModuleFile);
#ifdef SORVANE_WEB_ENGINE_MODULE
        candidates << QStringLiteral(SORVANE_WEB_ENGINE_MODULE);
#endif
        QString error;
        for (const QString& path : std::as_const(candidates)) {
            if (!QFileInfo::exists(path)) continue;
            void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                error = QString::fromLocal8Bit(::dlerror());
                continue;
            }
            using Entry = const WebEngineCalls* (*)();
            if (auto entry = reinterpret_cast<Entry>(::dlsym(handle, "sorvane_web_engine_calls"))) return entry();
            error = QStringLiteral("no entry point in ") + path;
        }
        qDebug().noquote() << "[WebSignIn] The embedded browser's module could not be loaded:"
                           << (error.isEmpty() ? QStringLiteral("not found") : error);
        return nullptr;
    }();
    return calls;
}

}  // namespace

void prepareProcess(bool openGLScene) {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // What WebEngine needs of a process that loads it later on: context sharing asked for before the
    // application object exists, with the OpenGL scene graph chosen then too.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!openGLScene) {
        // The software scene graph draws without OpenGL, and the shared context made at the
        // application object's start would load the GL driver for nothing (58 MB resident on
        // llvmpipe). Without the toolkit's OpenGL there is no such context, and the browser
        // composites in software.
        if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
        return;
    }
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGLRhi && api != QSGRendererInterface::VulkanRhi)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
}

std::optional<QString> runtimeVersion() {
    if (runtimeMissing()) return std::nullopt;
    const QString qmldir = QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QStringLiteral("/QtWebEngine/qmldir");
    if (!QFile::exists(qmldir)) return std::nullopt;
    const WebEngineCalls* engine = webEngine();
    if (!engine) return std::nullopt;
    return QString::fromLatin1(engine->chromiumVersion());
}

void setRuntimeMissingForTesting(bool missing) { runtimeMissing() = missing; }

struct WebSignInProfile::Private {
    QObject* profile = nullptr;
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
    const WebEngineCalls* engine = webEngine();
    if (!engine) return nullptr;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/web_sign_in");
    QDir().mkpath(folder);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/web_sign_in");
    d->profile = engine->makeProfile(this, folder, cache, [this](const QNetworkCookie& cookie, bool added) {
        const Cookie changed{QString::fromUtf8(cookie.name()), QString::fromUtf8(cookie.value()), cookie.domain()};
        if (!added) {
            m_cookies.removeIf([&](const Cookie& known) { return known.name == changed.name && known.domain == changed.domain; });
            Q_EMIT cookiesChanged();
            return;
        }
        for (Cookie& known : m_cookies) {
            if (known.name == changed.name && known.domain == changed.domain) {
                known.value = changed.value;
                Q_EMIT cookiesChanged();
                return;
            }
        }
        m_cookies << changed;
        Q_EMIT cookiesChanged();
    });
    return d->profile;
}

void WebSignInProfile::clearCookies() {
    if (!d) profile();
    if (const WebEngineCalls* engine = webEngine(); engine && d->profile) engine->deleteAllCookies(d->profile);
    m_cookies.clear();
    Q_EMIT cookiesChanged();
}

}  // namespace sorvane::websignin

#include "browser_launcher.h"

#include "core/platform/web_address.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>

namespace sorvane {
namespace {

std::shared_ptr<BrowserLauncher>& installed() {
    static std::shared_ptr<BrowserLauncher> launcher;
    return launcher;
}

}  // namespace

BrowserLauncher& BrowserLauncher::instance() {
    static DesktopBrowserLauncher desktop;
    if (const auto& launcher = installed()) return *launcher;
    return desktop;
}

void BrowserLauncher::setInstance(std::shared_ptr<BrowserLauncher> launcher) { installed() = std::move(launcher); }

bool DesktopBrowserLauncher::open(const QUrl& url) {
    if (!isWebAddress(url)) return false;
    // QDesktopServices needs the GUI application; a session without a URL handler still has xdg-open.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QDesktopServices::openUrl(url)) return true;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

}  // namespace sorvane

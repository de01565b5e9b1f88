#pragma once

#include <QUrl>

#include <memory>

namespace sorvane {

// Opens an address in the user's own browser, as an application of its own; nothing waits for it.
// Sign-in flows go through this so that tests can put a scripted browser in its place.
class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    // False when no browser could be started. Only http(s) addresses are opened.
    virtual bool open(const QUrl& url) = 0;

    // The process-wide launcher: the desktop's URL handler unless one was installed.
    static BrowserLauncher& instance();
    // Installs `launcher` (null puts the desktop's handler back).
    static void setInstance(std::shared_ptr<BrowserLauncher> launcher);
};

// The desktop's URL handler (the portal or xdg-open behind QDesktopServices), then xdg-open itself.
class DesktopBrowserLauncher : public BrowserLauncher {
public:
    bool open(const QUrl& url) override;
};

}  // namespace sorvane

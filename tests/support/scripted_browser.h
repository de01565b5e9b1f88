#pragma once

#include "core/auth/browser_launcher.h"
#include "core/platform/http_client.h"

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace sorvane::test {

// Stands in for the user's browser: records what the app opens and, like a user who approves the
// sign-in, loads the authorization page and follows its redirect back to the app's receiver.
class ScriptedBrowser : public BrowserLauncher {
public:
    enum class Mode {
        Follow,       // load the page and follow its redirect
        Unavailable,  // no browser can be started
        Forge,        // first a page elsewhere hits the receiver with its own code, then Follow
    };

    Mode mode = Mode::Follow;
    QList<QUrl> opened;
    HttpResponse forgedAnswer;
    HttpResponse finalPage;  // what the browser shows at the end: the receiver's confirmation page
    bool done = false;

    ScriptedBrowser() : m_client(std::make_unique<QNetworkAccessManager>()) {}

    bool open(const QUrl& url) override {
        if (mode == Mode::Unavailable) return false;
        opened << url;
        // Opened as an application of its own: nothing waits for it.
        QTimer::singleShot(0, m_client.get(), [this, url] { visit(url); });
        return true;
    }

    QCoro::Task<> visit(QUrl url) {
        if (mode == Mode::Forge) {
            const QUrl redirect(QUrlQuery(url).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            QUrl forged = redirect;
            forged.setQuery(QStringLiteral("code=forged-code"));
            forgedAnswer = co_await httpRequest(m_client.get(), forged, {});
        }
        HttpRequestOptions options;
        options.followRedirects = true;
        finalPage = co_await httpRequest(m_client.get(), url, options);
        done = true;
    }

private:
    std::unique_ptr<QNetworkAccessManager> m_client;
};

}  // namespace sorvane::test

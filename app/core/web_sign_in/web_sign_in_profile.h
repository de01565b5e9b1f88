#pragma once

#include "core/auth/web_sign_in_rules.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace sorvane::websignin {

// Before the QGuiApplication exists: with the OpenGL scene graph the embedded browser shares the
// window's graphics context. With the software one (`openGLScene` false) the toolkit's OpenGL is left
// out (QT_XCB_GL_INTEGRATION, unless the user set it) and the browser composites in software. As root
// Chromium refuses its sandbox, so only then it runs without one.
void prepareProcess(bool openGLScene = true);
// The embedded browser's version; none when its view module is not installed.
std::optional<QString> runtimeVersion();
void setRuntimeMissingForTesting(bool missing);

// The one browser profile of every sign-in page (kept on disk, so a session outlives the dialog) and
// a copy of its cookies as the store reports them.
class WebSignInProfile : public QObject {
    Q_OBJECT
public:
    static WebSignInProfile& instance();
    ~WebSignInProfile() override;

    // The page views' profile (a WebEngineProfile), made on first use.
    QObject* profile();
    QList<Cookie> cookies() const { return m_cookies; }
    // Removes every cookie of the profile, the other services' too.
    void clearCookies();

Q_SIGNALS:
    void cookiesChanged();

private:
    WebSignInProfile() = default;
    struct Private;
    Private* d = nullptr;
    QList<Cookie> m_cookies;
};

}  // namespace sorvane::websignin

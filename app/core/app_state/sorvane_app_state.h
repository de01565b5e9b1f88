#pragma once

#include "core/app_state/window_listener.h"
#include "core/theme/artwork_color.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace sorvane {

class ServiceTree;

// What the root view computes at each build: the frame's locale, the text scale, which home view it
// shows, the artwork colour it hands the theme. Also reports the application's lifecycle state
// (active or not) to the window-state sink.
class SorvaneAppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)
    Q_PROPERTY(QStringList supportedLocales READ supportedLocales CONSTANT)
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool showsMainScreen READ showsMainScreen NOTIFY homeViewChanged)
    Q_PROPERTY(QUrl mainScreenUrl READ mainScreenUrl CONSTANT)
    Q_PROPERTY(bool mainScreenAvailable READ mainScreenAvailable CONSTANT)
    Q_PROPERTY(QUrl onboardingScreenUrl READ onboardingScreenUrl CONSTANT)
    Q_PROPERTY(bool onboardingScreenAvailable READ onboardingScreenAvailable CONSTANT)
    // Duration of the animated change between two themes.
    Q_PROPERTY(int themeAnimationMs READ themeAnimationMs CONSTANT)

public:
    static constexpr const char* kMainScreenUrl = "qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml";
    static constexpr const char* kOnboardingScreenUrl =
        "qrc:/qt/qml/Sorvane/ui/screens/onboarding_screen/OnboardingScreen.qml";

    static SorvaneAppState& instance();

    QString title() const { return QStringLiteral("Sorvane"); }
    QString localeName() const;
    QStringList supportedLocales() const;
    double textScale() const;
    bool showsMainScreen() const;
    QUrl mainScreenUrl() const { return QUrl(QString::fromLatin1(kMainScreenUrl)); }
    bool mainScreenAvailable() const;
    QUrl onboardingScreenUrl() const { return QUrl(QString::fromLatin1(kOnboardingScreenUrl)); }
    bool onboardingScreenAvailable() const;
    int themeAnimationMs() const { return 200; }

    // Interface scale × font scale, and the objects whose changed() moves it. Default 1.
    void setTextScaleSource(std::function<double()> scale, QList<QObject*> notifiers);
    // The theme's mode id and its artwork-colour update; without them no colour is handed on.
    void setThemeHooks(std::function<QString()> themeMode, std::function<void(const QColor&)> updateArtworkColor,
                       QObject* themeNotifier);
    void setWindowStateSink(WindowStateSink sink) { m_sink = std::move(sink); }

    // Called by the root view when it is inserted: follows the player's current track through the
    // service tree (making the player entry, as the first frame does), reports the window focus and
    // starts following the lifecycle state.
    Q_INVOKABLE void attach();
    // The artwork colour step of a build, for the current track id (empty: no track).
    void applyArtworkColor(const QString& currentTrackId);
    // One log line each time the home view changes ("main", "onboarding", "pending", "error").
    Q_INVOKABLE void reportHomeView(const QString& homeView);
    // Logs a view that failed to build, for the error view.
    Q_INVOKABLE void reportFailedView(const QString& errorText);
    Q_INVOKABLE QString failedViewMessage(const QString& errorText) const;

Q_SIGNALS:
    void localeChanged();
    void textScaleChanged();
    void homeViewChanged();

private Q_SLOTS:
    void onCurrentTrackChanged();

private:
    SorvaneAppState();
    void onLocaleChanged();
    void followPlayer();

    std::function<double()> m_textScale;
    std::function<QString()> m_themeMode;
    std::function<void(const QColor&)> m_updateArtworkColor;
    WindowStateSink m_sink;
    QPointer<QObject> m_player;
    bool m_attached = false;
};

}  // namespace sorvane

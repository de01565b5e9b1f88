#pragma once

#include "core/onboarding/operation_guard.h"
#include "core/onboarding/service_sign_in.h"
#include "core/storage/local_library_manager.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

namespace sorvane {

// The operations the setup's buttons start: the four sign-in cards, the folder and file imports and
// the custom font. Each runs at most once at a time (a tap while it runs is ignored, answered false),
// and a result snack bar is announced only while this object (the view's) still exists.
class OnboardingActions : public QObject {
    Q_OBJECT
public:
    enum Card { YouTubeMusic = 0, Spotify, YandexMusic, SoundCloud };
    static constexpr int kCardCount = 4;
    static constexpr int kResultSnackMs = 2000;
    static constexpr int kBrowserSnackMs = 4000;

    explicit OnboardingActions(QObject* parent = nullptr);

    // The four cards in order; null entries count as signed out and do nothing.
    void setSignIns(QList<ServiceSignIn*> signIns);
    ServiceSignIn* signIn(int card) const;
    void setLibrary(LocalLibraryManager* library);
    LocalLibraryManager* library() const;

    OperationGuard& guard() { return m_guard; }
    const OperationGuard& guard() const { return m_guard; }
    int signedInCount() const;

    // Signed in: signs out; else runs the card's sign-in flow.
    QCoro::Task<bool> runServiceAction(int card);
    QCoro::Task<bool> importFolder();
    QCoro::Task<bool> importFiles();
    QCoro::Task<bool> pickCustomFont();

    static QString guardName(int card);
    static constexpr const char* kImportGuard = "import";
    static constexpr const char* kFontGuard = "font";

Q_SIGNALS:
    void snackBar(const QString& text, int durationMs);
    void signInsChanged();

private:
    QList<QPointer<ServiceSignIn>> m_signIns;
    QPointer<LocalLibraryManager> m_library;
    OperationGuard m_guard;
};

}  // namespace sorvane

/*
 * Declares the object through which the setup's QML sees the C++ side. Values are properties that
 * share one change signal, user commands are invokable methods, and requests to the screen leave
 * as signals. The flow, preview state and step actions are members, so they live exactly as long
 * as the controller.
 */
#pragma once

#include "core/onboarding/live_preview_state.h"
#include "core/onboarding/onboarding_actions.h"
#include "core/onboarding/onboarding_flow.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace sorvane {

class PlayerUiService;

// What the first-run setup's QML reads and calls: the flow, the preview state, the step operations
// and the values of the appearance, library, sign-in and player-interface services, re-announced
// through changed() whenever one of those services notifies.
class OnboardingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvane::OnboardingFlow* flow READ flow CONSTANT)
    Q_PROPERTY(sorvane::LivePreviewState* preview READ preview CONSTANT)
    Q_PROPERTY(QObject* playerUi READ playerUi CONSTANT)
    Q_PROPERTY(bool hasOnFinish READ hasOnFinish WRITE setHasOnFinish NOTIFY changed)

    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor secondaryAccent READ secondaryAccent NOTIFY changed)
    Q_PROPERTY(QColor buttonColor READ buttonColor NOTIFY changed)
    Q_PROPERTY(QColor buttonTextColor READ buttonTextColor NOTIFY changed)
    Q_PROPERTY(QVariantList fontChips READ fontChips CONSTANT)
    Q_PROPERTY(QString selectedFontId READ selectedFontId NOTIFY changed)
    Q_PROPERTY(bool customFontActive READ customFontActive NOTIFY changed)

    Q_PROPERTY(int localTrackCount READ localTrackCount NOTIFY changed)
    Q_PROPERTY(QString libraryCountLine READ libraryCountLine NOTIFY changed)
    Q_PROPERTY(QVariantList services READ services NOTIFY changed)
    Q_PROPERTY(int signedInCount READ signedInCount NOTIFY changed)
    Q_PROPERTY(QString summaryTheme READ summaryTheme NOTIFY changed)
    Q_PROPERTY(QString summaryServices READ summaryServices NOTIFY changed)
    Q_PROPERTY(QString supportHandle READ supportHandle CONSTANT)
    Q_PROPERTY(bool importRunning READ importRunning NOTIFY changed)

public:
    // The address and the handle are separate settings, each with its own default, so a change to
    // one must be matched in the other or the screen shows a handle that differs from the link it
    // opens.
    static constexpr const char* kSupportUrlKey = "sorvane_support_bot_url";
    // Value without the leading "@", which supportHandle() adds.
    static constexpr const char* kSupportHandleKey = "sorvane_support_bot_handle";
    static constexpr const char* kDefaultSupportUrl = "https://t.me/sorvane_support_bot";
    static constexpr const char* kDefaultSupportHandle = "sorvane_support_bot";

    explicit OnboardingController(QObject* parent = nullptr);

    // Points to a member, so the address never changes and the property can be CONSTANT; changes
    // inside the flow are announced by the flow's own signals.
    OnboardingFlow* flow() { return &m_flow; }
    LivePreviewState* preview() { return &m_preview; }
    // For C++ callers; QML has no property for the actions and reaches them through the invokable
    // methods below.
    OnboardingActions& actions() { return m_actions; }
    QObject* playerUi() const;
    bool hasOnFinish() const { return m_flow.hasOnFinish(); }
    void setHasOnFinish(bool has);

    QString fontFamily() const;
    QString themeMode() const;
    QColor accent() const;
    QColor secondaryAccent() const;
    QColor buttonColor() const;
    QColor buttonTextColor() const;
    // Declared CONSTANT, so QML bindings do not read it again when changed() fires.
    QVariantList fontChips() const;
    // Empty while a custom font is active.
    QString selectedFontId() const;
    bool customFontActive() const;

    int localTrackCount() const;
    QString libraryCountLine() const;
    // One map per card with the keys name, logo, tag, description, signedIn, accountLine,
    // buttonText and busy. QML looks these up by name, so renaming a key breaks the cards without
    // a compile error.
    QVariantList services() const;
    int signedInCount() const { return m_actions.signedInCount(); }
    QString summaryTheme() const;
    QString summaryServices() const;
    QString supportHandle() const;
    bool importRunning() const;

    Q_INVOKABLE void complete();
    // Returns before the theme is stored; QML sees the new mode when the theme service notifies,
    // and a failure appears only in the log.
    Q_INVOKABLE void setTheme(const QString& mode);
    Q_INVOKABLE void selectFont(const QString& id);
    Q_INVOKABLE void clearCustomFont();
    Q_INVOKABLE void pickCustomFont();
    // Takes the row index of services().
    Q_INVOKABLE void serviceAction(int card);
    Q_INVOKABLE bool serviceBusy(int card) const;
    Q_INVOKABLE void importFolder();
    Q_INVOKABLE void importFiles();
    Q_INVOKABLE void setSwitch(const QString& key, bool value);
    Q_INVOKABLE void openSupportLink();
    Q_INVOKABLE void logFinishError(const QString& error);
    // The language comes in as an argument, so a QML binding that passes it is evaluated again
    // when it changes.
    Q_INVOKABLE QVariantList lyricsModes(bool isEn) const { return LivePreviewState::lyricsModes(isEn); }
    Q_INVOKABLE bool isHighlightWord(const QString& word) const { return LivePreviewState::isHighlightWord(word); }

Q_SIGNALS:
    // Shared by nearly all properties: one emission makes QML re-read each of them, so their
    // getters should stay cheap.
    void changed();
    void snackBar(const QString& text, int durationMs);
    // The screen runs its finish action (set hasOnFinish) or leaves its route.
    void finishRequested();
    void leaveRequested();

private:
    // Held by value: QML must not keep the pointers from flow() and preview() beyond the
    // controller's life.
    OnboardingFlow m_flow;
    LivePreviewState m_preview;
    OnboardingActions m_actions;
};

namespace qml {

// Makes the flow's type known to QML without putting QML macros into the core class. Being
// anonymous, it can be used through the controller's property but not created by name in QML.
struct OnboardingFlowForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::OnboardingFlow)
    QML_ANONYMOUS
};

// Does the same for the type behind the preview property.
struct LivePreviewStateForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::LivePreviewState)
    QML_ANONYMOUS
};

}  // namespace qml

}  // namespace sorvane

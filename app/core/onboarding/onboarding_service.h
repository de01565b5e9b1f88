#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>

namespace sorvane {

// Whether the first-run setup has been completed; the root view shows the setup until it has.
class OnboardingService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY changed)

public:
    static constexpr const char* kCompletedKey = "sorvane_onboarding_completed";
    // Read only, when the key above is missing.
    static constexpr const char* kLegacyCompletedKey = "tavrine_onboarding_completed";

    static OnboardingService& instance();
    // Back to the state of a new process (a restart in tests).
    static void resetInstance();

    bool isCompleted() const { return m_completed; }

    // Reads the flag again at every call (no initialised state) and always notifies.
    QCoro::Task<> init();
    // Marks the setup done (notifying at once), then stores true. Never writes false.
    QCoro::Task<> completeOnboarding();
    Q_INVOKABLE void complete() { completeOnboarding(); }

private:
    OnboardingService() = default;

    bool m_completed = false;
};

}  // namespace sorvane

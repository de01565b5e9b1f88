#include "onboarding_flow.h"

#include "core/onboarding/onboarding_service.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace sorvane {

OnboardingFlow::OnboardingFlow(QObject* parent) : QObject(parent) {}

bool OnboardingFlow::goToStep(int step) {
    if (step < 0 || step >= kStepCount) return false;
    if (step != m_step) {
        m_step = step;
        Q_EMIT currentStepChanged();
    }
    Q_EMIT animateToStep(step);
    return true;
}

QCoro::Task<bool> OnboardingFlow::complete() {
    if (m_completing) co_return false;
    m_completing = true;
    Q_EMIT completingChanged();
    QPointer<OnboardingFlow> self(this);
    co_await OnboardingService::instance().completeOnboarding();
    if (!self) co_return true;
    if (!m_onFinish) {
        Q_EMIT leaveRequested();
    } else {
        try {
            m_onFinish();
        } catch (const std::exception& error) {
            qDebug().noquote() << "OnboardingScreen onFinish error: " + QString::fromUtf8(error.what());
            if (self) Q_EMIT leaveRequested();
        } catch (...) {
            qDebug().noquote() << "OnboardingScreen onFinish error: unknown error";
            if (self) Q_EMIT leaveRequested();
        }
    }
    if (!self) co_return true;
    m_completing = false;
    Q_EMIT completingChanged();
    Q_EMIT completed();
    co_return true;
}

}  // namespace sorvane

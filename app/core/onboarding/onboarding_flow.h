#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace sorvane {

// Movement between the six steps of the first-run setup and its completion. The choices made on
// the steps are applied by their services at once; the flow holds only the shown step.
class OnboardingFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentStep READ currentStep NOTIFY currentStepChanged)
    Q_PROPERTY(bool isCompleting READ isCompleting NOTIFY completingChanged)

public:
    enum Step { Welcome = 0, Appearance, Services, LocalFiles, Playback, Finish };
    Q_ENUM(Step)
    static constexpr int kStepCount = 6;
    static constexpr int kStepAnimationMs = 260;

    explicit OnboardingFlow(QObject* parent = nullptr);

    int currentStep() const { return m_step; }
    bool isCompleting() const { return m_completing; }

    bool hasBack() const { return m_step > Welcome; }
    bool hasSkip() const { return m_step < Finish; }
    bool hasContinue() const { return m_step < Finish; }

    // A step outside 0..5 is ignored (false). The current step again still asks the page to animate.
    Q_INVOKABLE bool goToStep(int step);
    Q_INVOKABLE bool back() { return goToStep(m_step - 1); }
    Q_INVOKABLE bool next() { return goToStep(m_step + 1); }

    // Run once the completed flag is stored; null when the setup is the root view's home. An action
    // that throws is logged and the setup leaves through leaveRequested().
    void setOnFinish(std::function<void()> action) { m_onFinish = std::move(action); }
    bool hasOnFinish() const { return static_cast<bool>(m_onFinish); }

    // Stores the completed flag, then runs the finish action or asks to leave. A second call while
    // one runs is ignored (false), so a double tap cannot leave twice.
    QCoro::Task<bool> complete();

Q_SIGNALS:
    void currentStepChanged();
    // The page area moves to `step` over kStepAnimationMs.
    void animateToStep(int step);
    void completingChanged();
    // The setup should leave its route (a no-op when it is the only one).
    void leaveRequested();
    void completed();

private:
    int m_step = Welcome;
    bool m_completing = false;
    std::function<void()> m_onFinish;
};

}  // namespace sorvane

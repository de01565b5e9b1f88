#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>

namespace sorvane {

// The interface scale. The root view multiplies it with the font scale into the one text scale of
// the whole window; that is its only effect. Kept at two decimals.
class UiScaleService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale NOTIFY changed)
    Q_PROPERTY(int scalePercent READ scalePercent NOTIFY changed)

public:
    static constexpr const char* kScaleKey = "sorvane_ui_scale";

    static UiScaleService& instance();
    // Back to the defaults of a new process (a restart in tests).
    static void resetInstance();

    double scale() const { return m_scale; }
    int scalePercent() const;

    // Takes a stored scale within 0.7 .. 1.6; never fails.
    QCoro::Task<> init();
    // Clamped to 0.75 .. 1.45 and rounded to two decimals; a move under 0.01 changes nothing.
    // A failed store is logged.
    Q_INVOKABLE void setUiScale(double value);
    Q_INVOKABLE void reset() { setUiScale(1.0); }

private:
    UiScaleService() = default;
    double m_scale = 1.0;
};

}  // namespace sorvane

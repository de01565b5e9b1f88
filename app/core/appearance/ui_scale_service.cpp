#include "ui_scale_service.h"

#include "core/platform/settings_store.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace sorvane {
namespace {

std::unique_ptr<UiScaleService>& globalService() {
    static std::unique_ptr<UiScaleService> service;
    return service;
}

// To two decimals, halves away from zero.
double twoDecimals(double value) { return std::round(value * 100.0) / 100.0; }

}  // namespace

UiScaleService& UiScaleService::instance() {
    auto& service = globalService();
    if (!service) service.reset(new UiScaleService());
    return *service;
}

void UiScaleService::resetInstance() {
    UiScaleService& s = instance();
    s.m_scale = 1.0;
    Q_EMIT s.changed();
}

int UiScaleService::scalePercent() const { return static_cast<int>(std::round(m_scale * 100.0)); }

QCoro::Task<> UiScaleService::init() {
    try {
        const auto stored = SettingsStore::instance().getDouble(QString::fromLatin1(kScaleKey));
        if (stored && *stored >= 0.7 && *stored <= 1.6) m_scale = twoDecimals(*stored);
    } catch (const std::exception& error) {
        qDebug().noquote() << "[UiScaleService] init error: " + QString::fromUtf8(error.what());
    }
    Q_EMIT changed();
    co_return;
}

void UiScaleService::setUiScale(double value) {
    const double next = twoDecimals(std::clamp(value, 0.75, 1.45));
    if (std::abs(next - m_scale) < 0.01) return;
    m_scale = next;
    Q_EMIT changed();
    if (!SettingsStore::instance().setDouble(QString::fromLatin1(kScaleKey), next))
        qDebug().noquote() << "[UiScaleService] save error: the settings file could not be written";
}

}  // namespace sorvane

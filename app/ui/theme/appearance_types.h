#pragma once

#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/appearance/ui_scale_service.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace sorvane::qml {

// The backdrop and effect settings, with the freeze rule (animationsFrozen), as the QML singleton
// BackgroundService.
struct BackgroundServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::BackgroundService)
    QML_NAMED_ELEMENT(BackgroundService)
    QML_SINGLETON
public:
    static sorvane::BackgroundService* create(QQmlEngine*, QJSEngine*) {
        auto* service = &sorvane::BackgroundService::instance();
        QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
        return service;
    }
};

// The colour theme, the fonts and the interface scale, as QML singletons of their own names.
struct ThemeServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::ThemeService)
    QML_NAMED_ELEMENT(ThemeService)
    QML_SINGLETON
public:
    static sorvane::ThemeService* create(QQmlEngine*, QJSEngine*) {
        auto* service = &sorvane::ThemeService::instance();
        QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
        return service;
    }
};

struct FontServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::FontService)
    QML_NAMED_ELEMENT(FontService)
    QML_SINGLETON
public:
    static sorvane::FontService* create(QQmlEngine*, QJSEngine*) {
        auto* service = &sorvane::FontService::instance();
        QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
        return service;
    }
};

struct UiScaleServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::UiScaleService)
    QML_NAMED_ELEMENT(UiScaleService)
    QML_SINGLETON
public:
    static sorvane::UiScaleService* create(QQmlEngine*, QJSEngine*) {
        auto* service = &sorvane::UiScaleService::instance();
        QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
        return service;
    }
};

}  // namespace sorvane::qml

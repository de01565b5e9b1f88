#pragma once

#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/appearance/ui_scale_service.h"
#include "core/platform/qml_singleton.h"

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
        return qmlSingleton<sorvane::BackgroundService>();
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
        return qmlSingleton<sorvane::ThemeService>();
    }
};

struct FontServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::FontService)
    QML_NAMED_ELEMENT(FontService)
    QML_SINGLETON
public:
    static sorvane::FontService* create(QQmlEngine*, QJSEngine*) {
        return qmlSingleton<sorvane::FontService>();
    }
};

struct UiScaleServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::UiScaleService)
    QML_NAMED_ELEMENT(UiScaleService)
    QML_SINGLETON
public:
    static sorvane::UiScaleService* create(QQmlEngine*, QJSEngine*) {
        return qmlSingleton<sorvane::UiScaleService>();
    }
};

}  // namespace sorvane::qml

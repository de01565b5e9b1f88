#pragma once

#include "core/platform/qml_singleton.h"
#include "core/appearance/shell_appearance.h"
#include "core/theme/sorvane_theme.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace sorvane::qml {

// The appearance values the shell reads, as the QML singleton ShellAppearance.
struct ShellAppearanceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::ShellAppearance)
    QML_NAMED_ELEMENT(ShellAppearance)
    QML_SINGLETON
public:
    static sorvane::ShellAppearance* create(QQmlEngine* engine, QJSEngine*) {
        // An engine of its own may carry another look (the theme previews draw under the previewed
        // theme without touching the active one).
        if (engine)
            if (auto* own = qobject_cast<sorvane::ShellAppearance*>(
                    engine->property(sorvane::ShellAppearance::kEngineOverrideProperty).value<QObject*>()))
                return own;
        return qmlSingleton<sorvane::ShellAppearance>();
    }
};

struct SorvaneThemeForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::SorvaneTheme)
    QML_VALUE_TYPE(sorvaneTheme)
    QML_UNCREATABLE("Read from ShellAppearance.theme")
};

struct DownloadQueueNotifierForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::DownloadQueueNotifier)
    QML_NAMED_ELEMENT(DownloadQueueNotifier)
    QML_SINGLETON
public:
    static sorvane::DownloadQueueNotifier* create(QQmlEngine*, QJSEngine*) {
        return qmlSingleton<sorvane::DownloadQueueNotifier>();
    }
};

}  // namespace sorvane::qml

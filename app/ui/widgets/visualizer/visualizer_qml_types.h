/*
 * Registers VisualizerSettings with QML as a singleton from outside the class; create() ignores
 * its engine arguments and passes on what qmlSingleton() returns.
 */
#pragma once

#include "core/platform/qml_singleton.h"
#include "core/visualizer/visualizer_settings.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace sorvane::qml {

struct VisualizerSettingsForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::VisualizerSettings)
    QML_NAMED_ELEMENT(VisualizerSettings)
    QML_SINGLETON
public:
    static sorvane::VisualizerSettings* create(QQmlEngine*, QJSEngine*) {
        return qmlSingleton<sorvane::VisualizerSettings>();
    }
};

}  // namespace sorvane::qml

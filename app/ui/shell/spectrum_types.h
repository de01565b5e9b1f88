#pragma once

#include "core/platform/qml_singleton.h"
#include "core/player/audio_spectrum_service.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace sorvane::qml {

// The system output's spectrum, as the QML singleton AudioSpectrumService.
struct AudioSpectrumServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::AudioSpectrumService)
    QML_NAMED_ELEMENT(AudioSpectrumService)
    QML_SINGLETON
public:
    static sorvane::AudioSpectrumService* create(QQmlEngine*, QJSEngine*) {
        return qmlSingleton<sorvane::AudioSpectrumService>();
    }
};

}  // namespace sorvane::qml

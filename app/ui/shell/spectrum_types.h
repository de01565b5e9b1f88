#pragma once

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
        auto* service = &sorvane::AudioSpectrumService::instance();
        QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
        return service;
    }
};

}  // namespace sorvane::qml

#pragma once

// For the QML module only (it needs Qt Qml): services reach QML as singletons through a static create()
// that hands out the C++-owned instance.
#include <QJSEngine>

namespace sorvane {

// `object` as a QML singleton: the engine must never delete it.
template <class T>
T* qmlSingleton(T* object) {
    if (object) QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

// The service's own instance() as a QML singleton.
template <class T>
T* qmlSingleton() {
    return qmlSingleton(&T::instance());
}

}  // namespace sorvane

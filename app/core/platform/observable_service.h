#pragma once

#include <QObject>

namespace sorvane {

// The base of an observable service: one `changed()` after every change of its state, which its
// properties name as their NOTIFY signal (moc resolves a NOTIFY signal declared in a base class).
// Values that views select on their own keep a signal of their own beside it.
// Services derive from it by its qualified name (`public sorvane::ObservableService`): the QML type
// registration resolves a base class by the name as written, and the module's type description then
// knows the signal.
class ObservableService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

}  // namespace sorvane

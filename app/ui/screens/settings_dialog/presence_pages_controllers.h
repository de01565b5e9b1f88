#pragma once

#include "core/glyph/dot_matrix.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace sorvane {

// The plug-ins page's view of the plug-in manager (the page binds to its list and count).
class PluginsPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* manager READ manager CONSTANT)
public:
    using QObject::QObject;
    QObject* manager() const;
    // Shows the folder; the message to show when nothing could, else empty.
    Q_INVOKABLE QString openFolder() const;
};

// The glyph page: the glyph service for its switches and zones, and the hooks of its buttons.
class GlyphPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* service READ service CONSTANT)
    // [{id, label}] of the pulse zones, [{model, code, description, current}] of the phone list.
    Q_PROPERTY(QVariantList zones READ zones CONSTANT)
    Q_PROPERTY(QVariantList models READ models NOTIFY changed)
public:
    explicit GlyphPageController(QObject* parent = nullptr);
    QObject* service() const;
    QVariantList zones() const;
    QVariantList models() const;
    // Whether a model's row marks the phone that reported `deviceModel`.
    static bool isCurrentModel(int row, const QString& deviceModel);
Q_SIGNALS:
    void changed();
};

// The dot-matrix preview: a 90 ms tick while it is shown (the view's timer calls tick()).
class DotMatrixController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    // 147 flags, row by row.
    Q_PROPERTY(QVariantList dots READ dots NOTIFY changed)
    Q_PROPERTY(int tickMs READ tickMs CONSTANT)
public:
    explicit DotMatrixController(QObject* parent = nullptr) : QObject(parent) {}
    int mode() const { return m_matrix.mode(); }
    void setMode(int mode);
    QVariantList dots() const;
    int tickMs() const { return DotMatrix::kTickMs; }
    Q_INVOKABLE void tick();
    // The device test: the hook, then the message the view shows.
    Q_INVOKABLE QString testOnDevice() const;
Q_SIGNALS:
    void changed();
private:
    DotMatrix m_matrix;
};

}  // namespace sorvane

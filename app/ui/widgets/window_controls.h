#pragma once

#include <QObject>
#include <QQmlEngine>

namespace sorvane {

// The window-management layer for the views: the title bar's buttons, its drag area and the
// frameless window's resize edges all act through it.
class WindowControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static WindowControls* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE bool isMaximized() const;
    Q_INVOKABLE bool isAlwaysOnTop() const;
    Q_INVOKABLE bool isFocused() const;
    Q_INVOKABLE void setAlwaysOnTop(bool onTop);
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void maximize();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void close();
    Q_INVOKABLE void startDragging();
    // `edges` is a Qt::Edges mask.
    Q_INVOKABLE void startResizing(int edges);

private:
    WindowControls() = default;
};

}  // namespace sorvane

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace sorvane {

// The application's scrolling rules: lists stop hard at both ends (no bounce), and they are dragged
// by touch and stylus but not by a mouse (mouse users have the wheel and the scroll bar). Installed
// once per window; a Flickable that chooses its own physics sets the property
// "sorvaneOwnPhysics: true" and is left alone.
class SorvaneScrollBehavior : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SorvaneScrollBehavior* create(QQmlEngine*, QJSEngine*);
    static SorvaneScrollBehavior& instance();

    Q_INVOKABLE void install(QQuickWindow* window);
    // The clamping physics for one list.
    Q_INVOKABLE static void apply(QQuickItem* flickable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SorvaneScrollBehavior() = default;
    void releaseHeld();

    QList<QPointer<QQuickWindow>> m_windows;
    // Items that got a mouse press and were told to keep it from enclosing lists.
    QList<QPointer<QQuickItem>> m_held;
};

}  // namespace sorvane

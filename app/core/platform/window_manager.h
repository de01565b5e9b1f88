#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWindow>

namespace sorvane {

// Steers the main window on behalf of the application: the runner attaches its window at start-up,
// the shell then sizes, shows and hides it, and intercepts close requests for its orderly shut-down.
class WindowManager : public QObject {
    Q_OBJECT
public:
    static WindowManager& instance();

    void attach(QWindow* window);
    QWindow* window() const { return m_window; }

    // Close requests then only emit closeRequested(); destroy() ends the window.
    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    bool isPreventClose() const { return m_preventClose; }

    struct Options {
        QSize size;
        QSize minimumSize;
        bool center = false;
        QColor backgroundColor;
        bool skipTaskbar = false;
        QString title;
        bool hiddenTitleBar = false;
    };
    void applyOptions(const Options& options);
    void setTitleBarHidden(bool hidden);

    void show();
    void hide();
    void focus();
    void close();     // a close request, as from the title bar
    void destroy();   // ends the window whatever the close interception says
    void minimize();
    void maximize();
    void restore();
    void setAlwaysOnTop(bool onTop);
    void setOpacity(double opacity);
    void startDragging();
    // The frameless window's own resize edges hand the drag to the system.
    void startResizing(Qt::Edges edges);
    void toggleMaximize();

    bool isVisible() const;
    bool isMaximized() const;
    bool isMinimized() const;
    bool isAlwaysOnTop() const;
    bool isFocused() const;

Q_SIGNALS:
    void closeRequested();
    void focused();
    void blurred();
    void minimized();
    void restored();
    void maximized();
    void unmaximized();
    void windowDestroyed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onStateChanged(Qt::WindowState state);

    QPointer<QWindow> m_window;
    bool m_preventClose = false;
    bool m_destroying = false;
    Qt::WindowState m_lastState = Qt::WindowNoState;
};

}  // namespace sorvane

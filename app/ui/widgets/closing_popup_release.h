#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace sorvane {

// A modal popup keeps its modal barrier over the window through its exit transition, so a tap made
// while a sheet or dialog slides away (on a busy machine that is long enough to tap) lands on the
// barrier and does nothing. Installed on a window, this lets a closing popup stop being modal as soon
// as it starts to close, and makes it modal again once it is hidden.
class ClosingPopupRelease : public QObject {
    Q_OBJECT

public:
    static void install(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void watchShownPopups();
    void popupClosing();
    void restoreModal();

private:
    explicit ClosingPopupRelease(QQuickWindow* window);
    QQuickItem* overlay() const;

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_overlay;
    QList<QPointer<QObject>> m_watched;
};

}  // namespace sorvane

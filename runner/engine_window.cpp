#include "engine_window.h"

#include "app_entry.h"
#include "core/platform/window_manager.h"
#include "ui/shell/first_frame_presenter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickView>

#include <cstdio>

namespace sorvane::runner {

EngineWindow::EngineWindow(EngineProject project)
    : m_project(std::move(project)), m_channels(m_project.nativeChannels) {
    if (!m_project.entryPoint) m_project.entryPoint = &sorvane::appMain;
}

EngineWindow::~EngineWindow() { destroy(); }

bool EngineWindow::create(const QString& title, QPoint origin, QSize size) {
    destroy();
    m_view = std::make_unique<QQuickView>();
    m_view->setTitle(title);
    m_view->setIcon(QIcon(QStringLiteral(":/sorvane/icons/sorvane.svg")));
    // Qt lays windows out in logical pixels and scales them to the screen's density itself.
    m_view->setGeometry(QRect(origin, size));
    m_view->setColor(QColor(QStringLiteral("#0b0b10")));
    if (!onCreate()) {
        m_view.reset();
        return false;
    }
    return true;
}

bool EngineWindow::onCreate() {
    WindowManager::instance().attach(m_view.get());
    m_channels.open(m_view.get());

    if (!m_project.entryPoint(*m_view, m_project.entryArguments)) {
        std::fputs("Failed to create view controller.\n", stderr);
        onDestroy();
        return false;
    }
    // The root view exists and draws on the next frame: show it now, unless the application
    // already showed the window itself.
    if (!m_view->isVisible()) show();
    return true;
}

void EngineWindow::setQuitOnClose(bool quit) { QGuiApplication::setQuitOnLastWindowClosed(quit); }

void EngineWindow::show() {
    if (m_view) showWithFirstFrame(*m_view, [this] { m_view->show(); });
}

void EngineWindow::onDestroy() {
    m_channels.close();
    if (WindowManager::instance().window() == m_view.get()) WindowManager::instance().attach(nullptr);
}

void EngineWindow::destroy() {
    if (!m_view) return;
    onDestroy();
    m_view.reset();
}

}  // namespace sorvane::runner

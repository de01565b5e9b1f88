#include "engine_window.h"

#include "app_entry.h"
#include "core/platform/window_manager.h"
#include "now_playing_protocol.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickView>

#include <cstdio>

namespace sorvane::runner {

EngineWindow::EngineWindow(EngineProject project) : m_project(std::move(project)) {
    if (!m_project.entryPoint) m_project.entryPoint = &sorvane::appMain;
    if (!m_project.mediaBridgeFactory) m_project.mediaBridgeFactory = &createMediaTransportBridge;
    if (!m_project.spectrumCaptureFactory)
        m_project.spectrumCaptureFactory = [] { return std::make_unique<SpectrumCapture>(createLoopbackBackend()); };
}

EngineWindow::~EngineWindow() {
    // Whatever the destroy path left, in the order capture, bridge, channels.
    m_spectrumCapture.reset();
    m_mediaBridge.reset();
    destroy();
}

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
    m_nowPlayingChannel = std::make_unique<MethodChannel>(QString::fromLatin1(kNowPlayingChannel), ChannelSide::Runner);
    m_mediaBridge.reset();
    m_mediaBridge = m_project.mediaBridgeFactory(m_view.get());
    // Without working controls no button may reach the application; the channel still answers.
    if (m_mediaBridge && m_mediaBridge->initialize()) {
        m_mediaBridge->setButtonCallback([this](int button) { sendMediaButton(button); });
        m_mediaBridge->setSeekCallback([this](MediaSeekRequest request) { sendMediaSeek(request); });
    }
    m_nowPlayingChannel->setMethodCallHandler(
        [this](const MethodCall& call, MethodReply reply) { handleNowPlayingCall(call, reply); });
    m_spectrumCapture.reset();
    m_spectrumCapture = m_project.spectrumCaptureFactory();
    m_spectrumChannel = std::make_unique<MethodChannel>(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Runner);
    m_spectrumChannel->setMethodCallHandler(
        [this](const MethodCall& call, MethodReply reply) { handleSpectrumCall(call, reply); });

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
    if (m_view) m_view->show();
}

void EngineWindow::handleNowPlayingCall(const MethodCall& call, const MethodReply& reply) {
    runner::handleNowPlayingCall(call, m_mediaBridge.get(), reply);
}

void EngineWindow::handleSpectrumCall(const MethodCall& call, const MethodReply& reply) {
    runner::handleSpectrumCall(call, m_spectrumCapture.get(), reply);
}

void EngineWindow::sendMediaButton(int button) {
    if (!m_nowPlayingChannel) return;
    if (const std::optional<MethodCall> call = mediaButtonCall(button))
        m_nowPlayingChannel->invokeMethod(call->method, call->arguments);
}

void EngineWindow::sendMediaSeek(MediaSeekRequest request) {
    if (!m_nowPlayingChannel) return;
    const MethodCall call = mediaSeekCall(request);
    m_nowPlayingChannel->invokeMethod(call.method, call.arguments);
}

void EngineWindow::onDestroy() {
    if (m_spectrumCapture) {
        m_spectrumCapture->stop();
        m_spectrumCapture.reset();
    }
    m_spectrumChannel.reset();
    m_mediaBridge.reset();
    m_nowPlayingChannel.reset();
    if (WindowManager::instance().window() == m_view.get()) WindowManager::instance().attach(nullptr);
}

void EngineWindow::destroy() {
    if (!m_view) return;
    onDestroy();
    m_view.reset();
}

}  // namespace sorvane::runner

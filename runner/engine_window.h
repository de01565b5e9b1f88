#pragma once

#include "core/platform/method_channel.h"
#include "media_transport_bridge.h"
#include "spectrum_capture.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QQuickView;
class QWindow;

namespace sorvane::runner {

// What the window hands the application when it starts it.
struct EngineProject {
    QStringList entryArguments;
    // The application entry; the default is the application library's own.
    std::function<bool(QQuickView&, const QStringList&)> entryPoint;
    // The native halves of the two channels; the defaults are the platform's own.
    std::function<std::unique_ptr<MediaTransportBridge>(QWindow*)> mediaBridgeFactory;
    std::function<std::unique_ptr<SpectrumCapture>()> spectrumCaptureFactory;
};

// The main window: hosts the application's view, registers the plug-ins the application steers it
// through, opens the two native channels and shows itself once the application's root view is ready.
class EngineWindow {
public:
    explicit EngineWindow(EngineProject project);
    ~EngineWindow();
    EngineWindow(const EngineWindow&) = delete;
    EngineWindow& operator=(const EngineWindow&) = delete;

    // Creates the hidden window with `title` at `origin` with `size` (logical pixels) and starts the
    // application in it. False when the window or the application's view cannot be created.
    bool create(const QString& title, QPoint origin, QSize size);
    void show();
    void destroy();
    // Ends the message loop once the window has been closed for good.
    void setQuitOnClose(bool quit);

    QQuickView* view() const { return m_view.get(); }
    bool isCreated() const { return m_view != nullptr; }
    MediaTransportBridge* mediaBridge() const { return m_mediaBridge.get(); }
    SpectrumCapture* spectrumCapture() const { return m_spectrumCapture.get(); }

    // A media button pressed in the desktop's controls, handed on to the application.
    void sendMediaButton(int button);
    void sendMediaSeek(MediaSeekRequest request);

private:
    bool onCreate();
    void onDestroy();
    void handleNowPlayingCall(const MethodCall& call, const MethodReply& reply);
    void handleSpectrumCall(const MethodCall& call, const MethodReply& reply);

    EngineProject m_project;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<MethodChannel> m_nowPlayingChannel;
    std::unique_ptr<MethodChannel> m_spectrumChannel;
    std::unique_ptr<MediaTransportBridge> m_mediaBridge;
    std::unique_ptr<SpectrumCapture> m_spectrumCapture;
};

}  // namespace sorvane::runner

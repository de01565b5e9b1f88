#pragma once

#include "core/platform/method_channel.h"
#include "native_channels.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QQuickView;

namespace sorvane::runner {

// What the window hands the application when it starts it.
struct EngineProject {
    QStringList entryArguments;
    // The application entry; the default is the application library's own.
    std::function<bool(QQuickView&, const QStringList&)> entryPoint;
    // The native halves of the two channels; the defaults are the platform's own.
    NativeChannelFactories nativeChannels;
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
    // Shows the window with its first frame in it (see showWithFirstFrame).
    void show();
    void destroy();
    // Ends the message loop once the window has been closed for good.
    void setQuitOnClose(bool quit);

    QQuickView* view() const { return m_view.get(); }
    bool isCreated() const { return m_view != nullptr; }
    NativeChannels& nativeChannels() { return m_channels; }

private:
    bool onCreate();
    void onDestroy();

    EngineProject m_project;
    std::unique_ptr<QQuickView> m_view;
    // The two channels with the media controls and the spectrum capture behind them.
    NativeChannels m_channels;
};

}  // namespace sorvane::runner

#pragma once

#include "core/platform/method_channel.h"
#include "media_transport_bridge.h"
#include "spectrum_capture.h"

#include <functional>
#include <memory>

class QWindow;

namespace sorvane::runner {

// Makes the native halves of the two channels; empty members take the platform's own.
struct NativeChannelFactories {
    std::function<std::unique_ptr<MediaTransportBridge>(QWindow*)> mediaBridge;
    std::function<std::unique_ptr<SpectrumCapture>()> spectrumCapture;
};

// The main window's two native channels with their native halves: the now-playing channel with the
// desktop's media controls, and the spectrum channel with the output capture.
class NativeChannels {
public:
    explicit NativeChannels(NativeChannelFactories factories = {});
    ~NativeChannels();
    NativeChannels(const NativeChannels&) = delete;
    NativeChannels& operator=(const NativeChannels&) = delete;

    // Opens both channels for `window`; the capture thread waits for the first request.
    void open(QWindow* window);
    // Stops the capture thread, then releases the spectrum channel, the controls and the now-playing
    // channel, in this order.
    void close();

    MediaTransportBridge* mediaBridge() const { return m_mediaBridge.get(); }
    SpectrumCapture* spectrumCapture() const { return m_spectrumCapture.get(); }

    // A media button pressed in the desktop's controls, handed on to the application without waiting.
    void sendMediaButton(int button);
    void sendMediaSeek(MediaSeekRequest request);

private:
    void handleNowPlayingCall(const MethodCall& call, const MethodReply& reply);
    void handleSpectrumCall(const MethodCall& call, const MethodReply& reply);

    NativeChannelFactories m_factories;
    std::unique_ptr<MethodChannel> m_nowPlayingChannel;
    std::unique_ptr<MethodChannel> m_spectrumChannel;
    std::unique_ptr<MediaTransportBridge> m_mediaBridge;
    std::unique_ptr<SpectrumCapture> m_spectrumCapture;
};

}  // namespace sorvane::runner

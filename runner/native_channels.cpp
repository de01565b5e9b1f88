/*
 * Joins the two native channels to their native halves. Calls from the application arrive through
 * the channel handlers and go on to the protocol functions together with the current bridge or
 * capture; buttons and seeks travel the other way, from the bridge's callbacks out through the
 * now-playing channel. The handlers and callbacks capture this, so neither channels nor halves may
 * outlive the object.
 */
#include "native_channels.h"

#include "now_playing_protocol.h"

namespace sorvane::runner {

NativeChannels::NativeChannels(NativeChannelFactories factories) : m_factories(std::move(factories)) {
    // Only empty members are filled, so a caller may replace one half and keep the platform's
    // other.
    if (!m_factories.mediaBridge) m_factories.mediaBridge = &createMediaTransportBridge;
    if (!m_factories.spectrumCapture)
        m_factories.spectrumCapture = [] { return std::make_unique<SpectrumCapture>(createLoopbackBackend()); };
}

NativeChannels::~NativeChannels() {
    m_spectrumCapture.reset();
    m_mediaBridge.reset();
    m_spectrumChannel.reset();
    m_nowPlayingChannel.reset();
}

void NativeChannels::open(QWindow* window) {
    // Made before the bridge, as the button and seek callbacks send through it.
    m_nowPlayingChannel = std::make_unique<MethodChannel>(QString::fromLatin1(kNowPlayingChannel), ChannelSide::Runner);
    m_mediaBridge.reset();
    m_mediaBridge = m_factories.mediaBridge(window);
    // Without working controls no button may reach the application; the channel still answers.
    if (m_mediaBridge && m_mediaBridge->initialize()) {
        m_mediaBridge->setButtonCallback([this](int button) { sendMediaButton(button); });
        m_mediaBridge->setSeekCallback([this](MediaSeekRequest request) { sendMediaSeek(request); });
    }
    m_nowPlayingChannel->setMethodCallHandler(
        [this](const MethodCall& call, MethodReply reply) { handleNowPlayingCall(call, reply); });

    m_spectrumCapture.reset();
    m_spectrumCapture = m_factories.spectrumCapture();
    m_spectrumChannel = std::make_unique<MethodChannel>(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Runner);
    m_spectrumChannel->setMethodCallHandler(
        [this](const MethodCall& call, MethodReply reply) { handleSpectrumCall(call, reply); });
}

void NativeChannels::close() {
    if (m_spectrumCapture) {
        m_spectrumCapture->stop();
        m_spectrumCapture.reset();
    }
    m_spectrumChannel.reset();
    m_mediaBridge.reset();
    m_nowPlayingChannel.reset();
}

void NativeChannels::handleNowPlayingCall(const MethodCall& call, const MethodReply& reply) {
    // Qualified, as the member of the same name hides the free function. The bridge is null when
    // the factory gave none; calls other than ping then get an error.
    runner::handleNowPlayingCall(call, m_mediaBridge.get(), reply);
}

void NativeChannels::handleSpectrumCall(const MethodCall& call, const MethodReply& reply) {
    runner::handleSpectrumCall(call, m_spectrumCapture.get(), reply);
}

void NativeChannels::sendMediaButton(int button) {
    // There is no channel before open or after close: the press is dropped.
    if (!m_nowPlayingChannel) return;
    if (const std::optional<MethodCall> call = mediaButtonCall(button))
        m_nowPlayingChannel->invokeMethod(call->method, call->arguments);
}

void NativeChannels::sendMediaSeek(MediaSeekRequest request) {
    if (!m_nowPlayingChannel) return;
    const MethodCall call = mediaSeekCall(request);
    m_nowPlayingChannel->invokeMethod(call.method, call.arguments);
}

}  // namespace sorvane::runner

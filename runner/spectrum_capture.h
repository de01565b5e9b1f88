#pragma once

#include "core/platform/method_channel.h"
#include "spectrum_analysis.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sorvane::runner {

// One open capture of what the default output plays, used from the capture thread only.
class LoopbackStream {
public:
    struct Packet {
        const void* data = nullptr;  // null: the packet holds silence
        int frames = 0;
        bool silent = false;
    };

    virtual ~LoopbackStream() = default;
    virtual spectrum::SampleFormat format() const = 0;
    // Frames waiting in the next packet (0 when none yet); none when the capture has failed.
    virtual std::optional<int> nextPacketSize() = 0;
    // The same after a pause of up to `ms`, which a capture that can wait on its device ends as soon as
    // a packet is waiting.
    virtual std::optional<int> waitForPacket(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return nextPacketSize();
    }
    // The next packet, valid until releasePacket(); none when the capture has failed.
    virtual std::optional<Packet> getPacket() = 0;
    virtual void releasePacket() = 0;
};

// Opens the loopback capture of the output that is the default at that moment.
class LoopbackBackend {
public:
    virtual ~LoopbackBackend() = default;
    // A started capture, or null when any set-up step failed. Set-up gives up early once
    // `keepGoing` turns false, so a stop never waits on a slow sound server for long.
    virtual std::unique_ptr<LoopbackStream> open(const std::atomic<bool>& keepGoing) = 0;
};

// The platform's capture of the default output.
std::unique_ptr<LoopbackBackend> createLoopbackBackend();

// The spectrum of the system's audio output in 32 smoothed bands. The capture runs on a thread of its
// own that the first request starts and that ends by itself when requests stop coming.
class SpectrumCapture {
public:
    static constexpr qint64 kIdleTimeoutMs = 3000;
    static constexpr int kRetryPauseMs = 500;
    static constexpr int kNoPacketPauseMs = 12;
    static constexpr int kDrainedPauseMs = 8;

    explicit SpectrumCapture(std::unique_ptr<LoopbackBackend> backend);
    ~SpectrumCapture();
    SpectrumCapture(const SpectrumCapture&) = delete;
    SpectrumCapture& operator=(const SpectrumCapture&) = delete;

    // The latest levels (band 0 lowest); starts the capture thread when it is not running.
    spectrum::Bands getSpectrum();
    // Ends the capture thread and waits for it; the levels keep their values.
    void stop();
    bool isRunning() const { return m_running.load(); }

    static qint64 nowMilliseconds();

private:
    void captureLoop();
    // One opened stream until it fails, goes idle or is stopped.
    void captureFrom(LoopbackStream& stream);
    // Transforms the samples drained into the analyser's ring and eases the levels `steps` times.
    void processSamples(int sampleRate, int steps);
    bool idle() const;
    void zeroAndEnd();

    std::unique_ptr<LoopbackBackend> m_backend;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<qint64> m_lastRequestMs{0};
    std::mutex m_mutex;
    spectrum::Bands m_bands{};
    // Capture thread only.
    spectrum::SpectrumAnalyzer m_analyzer;
    std::vector<float> m_mono;
};

// The runner's side of the spectrum channel; `capture` may be null.
void handleSpectrumCall(const MethodCall& call, SpectrumCapture* capture, const MethodReply& reply);

}  // namespace sorvane::runner

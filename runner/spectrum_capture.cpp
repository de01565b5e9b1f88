#include "spectrum_capture.h"

#include <QDebug>
#include <QList>
#include <QVariant>

#include <chrono>
#include <system_error>

namespace sorvane::runner {
namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

SpectrumCapture::SpectrumCapture(std::unique_ptr<LoopbackBackend> backend) : m_backend(std::move(backend)) {}

SpectrumCapture::~SpectrumCapture() { stop(); }

qint64 SpectrumCapture::nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

spectrum::Bands SpectrumCapture::getSpectrum() {
    m_lastRequestMs.store(nowMilliseconds());
    if (!m_running.load()) {
        if (m_thread.joinable()) m_thread.join();
        m_running.store(true);
        try {
            m_thread = std::thread([this] { captureLoop(); });
        } catch (const std::system_error& error) {
            // Cleared again so that the next request tries to start a thread once more.
            m_running.store(false);
            qDebug().noquote() << "[SpectrumCapture] Cannot start the capture thread:" << error.what();
        }
    }
    std::lock_guard lock(m_mutex);
    return m_bands;
}

void SpectrumCapture::stop() {
    m_running.store(false);
    if (m_thread.joinable()) m_thread.join();
}

bool SpectrumCapture::idle() const { return nowMilliseconds() - m_lastRequestMs.load() > kIdleTimeoutMs; }

void SpectrumCapture::zeroAndEnd() {
    std::lock_guard lock(m_mutex);
    m_bands.fill(0.0);
    m_running.store(false);
}

void SpectrumCapture::captureLoop() {
    while (m_running.load()) {
        if (idle()) {
            zeroAndEnd();
            break;
        }
        std::unique_ptr<LoopbackStream> stream = m_backend ? m_backend->open(m_running) : nullptr;
        if (!stream) {
            sleepMs(kRetryPauseMs);
            continue;
        }
        captureFrom(*stream);
        // Re-opened at once: after a capture error the then default output is taken.
    }
    m_mono.clear();
    m_mono.shrink_to_fit();
}

void SpectrumCapture::captureFrom(LoopbackStream& stream) {
    const spectrum::SampleFormat format = stream.format();
    // The levels ease once per 10 ms of audio (an output's usual packet), whatever size the packets
    // come in, so that they rise and fall at the same pace over any device.
    const int framesPerStep = std::max(1, format.sampleRate / 100);
    // While audio comes, the next packet is due within the last one's length: until then a pause that
    // ends without one is a wait for it, not silence.
    qint64 dueMs = nowMilliseconds();
    std::optional<int> size = stream.nextPacketSize();
    while (m_running.load()) {
        if (idle()) {
            zeroAndEnd();
            return;
        }
        if (!size) return;
        if (*size == 0) {
            size = stream.waitForPacket(kNoPacketPauseMs);
            if (size && *size == 0 && nowMilliseconds() > dueMs) {
                std::lock_guard lock(m_mutex);
                spectrum::decayBands(m_bands);
            }
            continue;
        }
        // Every waiting packet goes into the ring; the levels are computed once over the newest samples
        // (a transform per packet cost the capture thread hundreds of transforms a second).
        qint64 frames = 0;
        while (m_running.load()) {
            const std::optional<LoopbackStream::Packet> packet = stream.getPacket();
            if (!packet) return;
            if (packet->frames > 0) {
                if (m_mono.size() < static_cast<std::size_t>(packet->frames)) m_mono.resize(packet->frames);
                spectrum::mixToMono(packet->data, packet->frames, format, packet->silent, m_mono.data());
                m_analyzer.append(std::span<const float>(m_mono.data(), static_cast<std::size_t>(packet->frames)));
                frames += packet->frames;
            }
            stream.releasePacket();
            size = stream.nextPacketSize();
            if (!size) return;
            if (*size == 0) break;
        }
        if (frames > 0) {
            const int steps = std::max<int>(1, static_cast<int>((frames + framesPerStep / 2) / framesPerStep));
            processSamples(format.sampleRate, steps);
            dueMs = nowMilliseconds() + (format.sampleRate > 0 ? frames * 1000 / format.sampleRate : 0);
        }
        size = stream.waitForPacket(kDrainedPauseMs);
    }
}

void SpectrumCapture::processSamples(int sampleRate, int steps) {
    const spectrum::Bands levels = m_analyzer.analyse(static_cast<float>(sampleRate));
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < steps; ++i) spectrum::smoothBands(m_bands, levels);
}

void handleSpectrumCall(const MethodCall& call, SpectrumCapture* capture, const MethodReply& reply) {
    if (!capture) {
        reply(MethodResult::notImplemented());
        return;
    }
    if (call.method == QLatin1String("getSpectrum")) {
        const spectrum::Bands bands = capture->getSpectrum();
        reply(MethodResult::success(QVariant::fromValue(QList<double>(bands.begin(), bands.end()))));
    } else if (call.method == QLatin1String("stop")) {
        capture->stop();
        reply(MethodResult::success());
    } else {
        reply(MethodResult::notImplemented());
    }
}

}  // namespace sorvane::runner

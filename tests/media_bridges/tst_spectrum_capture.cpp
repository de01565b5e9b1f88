/*
 * Runs SpectrumCapture against a scripted output in place of a sound device and checks its life:
 * start on the first request, levels that follow tone and silence, stop, idle end, retries and
 * reopening. The tests change the atomics of FakeOutput, FakeBackend and FakeStream read them by
 * reference while the capture works in the background, and the effect is seen by polling.
 * FakeOutput has to outlive the capture, so the tests declare it first. Several checks depend on
 * real time, and their limits leave slack for it.
 */
#include "spectrum_capture.h"

#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <mutex>

using namespace sorvane;
using namespace sorvane::runner;

namespace {

// A scripted output: plays a 1 kHz tone while `playing`, fails set-ups while `failOpens` > 0 and
// breaks the open capture when `breakCapture` is set.
struct FakeOutput {
    std::atomic<int> opens{0};
    std::atomic<int> failOpens{0};
    std::atomic<bool> playing{false};
    std::atomic<bool> breakCapture{false};
    // A plain int, read when a stream is built, so it has to be set before the first request. It
    // may be 40 at most, because the stream's buffer holds 48 x 40 frames.
    int packetMs = 10;
};

class FakeStream final : public LoopbackStream {
public:
    explicit FakeStream(FakeOutput& output) : m_output(output), m_frames(48 * output.packetMs) {}
    spectrum::SampleFormat format() const override { return {spectrum::SampleKind::Float, 2, 32, 48000}; }
    // Packets come at the pace a real output plays them: 10 ms each unless the output says otherwise.
    std::optional<int> nextPacketSize() override {
        // exchange() clears the flag as it reads it, so one setting breaks one stream and the
        // reopened one works.
        if (m_output.breakCapture.exchange(false)) return std::nullopt;
        if (!m_output.playing.load()) {
            // Without this the paused time would count as played and come due as a burst of
            // packets when the tone resumes.
            m_clock.invalidate();
            return 0;
        }
        if (!m_clock.isValid()) {
            m_clock.start();
            m_delivered = 0;
        }
        // 48 frames fall due per millisecond. With 480-frame packets and 480 frames delivered, 720
        // are due at 25 ms and a packet is offered; at 15 ms only 240 are due and the answer is 0.
        return m_clock.elapsed() * 48 - m_delivered >= m_frames ? m_frames : 0;
    }
    std::optional<Packet> getPacket() override {
        m_delivered += m_frames;
        // m_phase runs on across packets, so the sine has no jump at their borders that would
        // spread energy into other bands. Both channels carry the same value, so their mean is the
        // tone itself.
        for (int f = 0; f < m_frames; ++f, ++m_phase) {
            const float v = float(std::sin(2 * M_PI * 1000.0 * m_phase / 48000.0));
            m_buffer[2 * f] = m_buffer[2 * f + 1] = v;
        }
        return Packet{m_buffer, m_frames, false};
    }
    // Nothing to give back: the samples lie in the stream's own buffer, which the next getPacket()
    // overwrites.
    void releasePacket() override {}

private:
    static constexpr int kMaxFrames = 48 * 40;
    FakeOutput& m_output;
    const int m_frames;
    float m_buffer[2 * kMaxFrames];
    long m_phase = 0;
    QElapsedTimer m_clock;
    qint64 m_delivered = 0;
};

class FakeBackend final : public LoopbackBackend {
public:
    explicit FakeBackend(FakeOutput& output) : m_output(output) {}
    std::unique_ptr<LoopbackStream> open(const std::atomic<bool>&) override {
        // Failed attempts count too, which the retry test relies on.
        ++m_output.opens;
        if (m_output.failOpens.load() > 0) {
            --m_output.failOpens;
            return nullptr;
        }
        return std::make_unique<FakeStream>(m_output);
    }

private:
    FakeOutput& m_output;
};

double loudest(const spectrum::Bands& bands) { return *std::max_element(bands.begin(), bands.end()); }

// Polls like the application (every 15 ms) until `done` holds for the reply or `timeoutMs` pass.
template <typename Done>
spectrum::Bands pollUntil(SpectrumCapture& capture, Done done, int timeoutMs = 3000) {
    QElapsedTimer timer;
    timer.start();
    spectrum::Bands bands = capture.getSpectrum();
    while (!done(bands) && timer.elapsed() < timeoutMs) {
        QTest::qSleep(15);
        bands = capture.getSpectrum();
    }
    return bands;
}

}  // namespace

class SpectrumCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstRequestAnswersZerosAndStarts() {
        FakeOutput output;
        SpectrumCapture capture(std::make_unique<FakeBackend>(output));
        QVERIFY(!capture.isRunning());
        QCOMPARE(capture.getSpectrum(), spectrum::Bands{});
        QVERIFY(capture.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(output.opens.load(), 1, 1000);
    }

    void toneRisesAndSilenceDecaysToZero() {
        FakeOutput output;
        output.playing = true;
        SpectrumCapture capture(std::make_unique<FakeBackend>(output));
        const auto up = pollUntil(capture, [](const spectrum::Bands& b) { return loudest(b) > 0.99; });
        QVERIFY2(loudest(up) > 0.99, qPrintable(QString::number(loudest(up))));
        const int band = int(std::max_element(up.begin(), up.end()) - up.begin());
        const auto [lo, hi] = spectrum::bandBinRange(band, 48000);
        QVERIFY(lo <= 23 && 19 <= hi);  // 1 kHz is bin 21.3 at 48 kHz
        // At 48 kHz band 31 starts at bin 265, far above the tone, so it has to stay at exactly 0.
        QCOMPARE(up[31], 0.0);

        output.playing = false;  // no packets: ×0.85 per wait down to exactly 0
        const auto down = pollUntil(capture, [](const spectrum::Bands& b) { return loudest(b) == 0.0; });
        QCOMPARE(loudest(down), 0.0);
        QVERIFY(capture.isRunning());
    }

    // An output that hands over 30 ms at a time: the pauses between its packets are not silence (the
    // levels of a steady tone do not dip by the decay between them), and the levels still rest at the
    // tone's level.
    void longerPacketsAreNotSilence() {
        FakeOutput output;
        output.packetMs = 30;
        output.playing = true;
        SpectrumCapture capture(std::make_unique<FakeBackend>(output));
        const auto up = pollUntil(capture, [](const spectrum::Bands& b) { return loudest(b) > 0.99; });
        QVERIFY2(loudest(up) > 0.99, qPrintable(QString::number(loudest(up))));
        double lowest = 1.0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 400) {
            // Reading every 3 ms is fine enough to see a dip inside a 30 ms gap. One decay step
            // would take 1.0 down to 0.85, below the limit of 0.95.
            lowest = std::min(lowest, loudest(capture.getSpectrum()));
            QTest::qSleep(3);
        }
        QVERIFY2(lowest > 0.95, qPrintable(QString::number(lowest)));
    }

    void stopKeepsLevelsAndNextRequestRestarts() {
        FakeOutput output;
        output.playing = true;
        SpectrumCapture capture(std::make_unique<FakeBackend>(output));
        pollUntil(capture, [](const spectrum::Bands& b) { return loudest(b) > 0.9; });
        capture.stop();
        QVERIFY(!capture.isRunning());
        const int opensBefore = output.opens.load();
        const auto kept = capture.getSpectrum();  // the reply right after the restart
        QVERIFY(loudest(kept) > 0.5);
        QVERIFY(capture.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(output.opens.load(), opensBefore + 1, 1000);
    }

    void idleEndZeroesAndEndsThenRestarts() {
        FakeOutput output;
        output.playing = true;
        SpectrumCapture capture(std::make_unique<FakeBackend>(output));
        pollUntil(capture, [](const spectrum::Bands& b) { return loudest(b) > 0.9; });
        QElapsedTimer quiet;
        // Started after the last request, so it reads slightly less than the real idle time; the
        // 20 ms below allow for that. Only isRunning() is polled meanwhile, since getSpectrum()
        // would renew the idle time.
        quiet.start();
        QTRY_VERIFY_WITH_TIMEOUT(!capture.isRunning(), 4500);
        QVERIFY2(quiet.elapsed() >= SpectrumCapture::kIdleTimeoutMs - 20, qPrintable(QString::number(quiet.elapsed())));
        // Unlike after stop(), the old levels are gone.
        QCOMPARE(capture.getSpectrum(), spectrum::Bands{});
        QVERIFY(capture.isRunning());
        const auto again = pollUntil(capture, [](const spectrum::Bands& b) { return loudest(b) > 0.9; });
        QVERIFY(loudest(again) > 0.9);
    }

    void setUpFailureRetriesEvery500ms() {
        FakeOutput output;
        // More failures than can be used up in the 1600 ms of polling.
        output.failOpens = 1000;
        output.playing = true;
        SpectrumCapture capture(std::make_unique<FakeBackend>(output));
        QElapsedTimer timer;
        timer.start();
        const auto bands = pollUntil(capture, [](const spectrum::Bands&) { return false; }, 1600);
        QCOMPARE(bands, spectrum::Bands{});
        // With a pause of 500 ms, attempts fall at about 0, 500, 1000 and 1500 ms. That makes
        // four, and one more or less is tolerated.
        QVERIFY2(output.opens >= 3 && output.opens <= 5, qPrintable(QString::number(output.opens)));
        output.failOpens = 0;  // the device appears
        const auto up = pollUntil(capture, [](const spectrum::Bands& b) { return loudest(b) > 0.9; });
        QVERIFY(loudest(up) > 0.9);
    }

    void captureErrorReopensAtOnce() {
        FakeOutput output;
        SpectrumCapture capture(std::make_unique<FakeBackend>(output));
        // Waits for the first open, so that the break hits that stream and the count of 2 means
        // one reopening.
        pollUntil(capture, [&](const spectrum::Bands&) { return output.opens == 1; });
        QElapsedTimer timer;
        timer.start();
        output.breakCapture = true;
        pollUntil(capture, [&](const spectrum::Bands&) { return output.opens == 2; });
        QCOMPARE(output.opens.load(), 2);
        // The retry pause belongs to failed set-ups. A stream that breaks is replaced without it,
        // so the second open has to come sooner than one pause.
        QVERIFY2(timer.elapsed() < SpectrumCapture::kRetryPauseMs, qPrintable(QString::number(timer.elapsed())));
    }

    void channelReplies() {
        const auto reply = [](const QString& method, SpectrumCapture* capture) {
            // No check below accepts this error, so a handler that does not reply before it
            // returns fails the test.
            MethodResult result = MethodResult::error(QStringLiteral("none"));
            handleSpectrumCall(MethodCall{method, QVariantMap{{"ignored", 1}}}, capture, [&](MethodResult r) { result = r; });
            return result;
        };
        QCOMPARE(reply("getSpectrum", nullptr).kind, MethodResult::Kind::NotImplemented);
        QCOMPARE(reply("stop", nullptr).kind, MethodResult::Kind::NotImplemented);

        FakeOutput output;
        SpectrumCapture capture(std::make_unique<FakeBackend>(output));
        const MethodResult spectrum = reply("getSpectrum", &capture);
        QVERIFY(spectrum.isSuccess());
        // A typed list of doubles that also reads as a plain list.
        QCOMPARE(spectrum.value.value<QList<double>>().size(), 32);
        QCOMPARE(spectrum.value.toList().size(), 32);
        QCOMPARE(spectrum.value.toList().first().typeId(), int(QMetaType::Double));
        const MethodResult stopped = reply("stop", &capture);
        // Success with an invalid QVariant means that stop has no value to report.
        QVERIFY(stopped.isSuccess() && !stopped.value.isValid());
        QVERIFY(!capture.isRunning());
        QCOMPARE(reply("getLevels", &capture).kind, MethodResult::Kind::NotImplemented);
    }
};

QTEST_GUILESS_MAIN(SpectrumCaptureTest)
#include "tst_spectrum_capture.moc"

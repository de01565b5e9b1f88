// The visualiser on the real spectrum path: a real player (libmpv) plays a generated tone into the
// test's own PulseAudio server, the runner's capture measures the server's output, the application's
// spectrum service polls it over the channel, and the bars rise; after a pause they settle at rest.
// The visualiser's clock is driven by the test, one frame per 16 ms of real playback.
#include "player_test_util.h"
#include "temp_home.h"

#include "core/platform/method_channel.h"
#include "core/player/audio_spectrum_service.h"
#include "core/visualizer/visualizer_model.h"
#include "platform/linux/pulse_loopback_backend.h"
#include "spectrum_capture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <algorithm>

using namespace sorvane;
using namespace sorvane::runner;

class TestVisualizerSpectrum : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;
    QProcess m_pulse;
    QString m_skip;

    bool startPulse() {
        const QString socket = m_runtime.filePath(QStringLiteral("pulse-native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("HOME"), m_runtime.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // Without a display no session bus is launched for it: two test servers on one bus clash over
        // the server's bus name.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_pulse.setProcessEnvironment(environment);
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("--log-level=error"),
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=sorvane_test rate=48000"),
                              QStringLiteral("-L"),
                              QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket};
        if (::getuid() == 0) arguments << QStringLiteral("--system=false");
        m_pulse.start(QStringLiteral("pulseaudio"), arguments);
        if (!m_pulse.waitForStarted()) return false;
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toUtf8());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000 && m_pulse.state() == QProcess::Running) {
            if (QFile::exists(socket)) return true;
            QTest::qWait(50);
        }
        return false;
    }

    // One frame: the application's tick inputs from the player and the spectrum service.
    static visualizer::TickInputs inputsOf(const AudioPlayerService& player) {
        visualizer::TickInputs in;
        in.playing = player.isPlaying();
        in.positionMs = player.positionMs();
        in.durationMs = player.durationMs();
        in.volume = player.volume();
        in.rate = player.playbackRate();
        AudioSpectrumService& spectrum = AudioSpectrumService::instance();
        in.spectrumUnavailable = spectrum.isUnavailable();
        in.pollSpectrum = [&spectrum] { spectrum.poll(); };
        in.spectrumPresent = [&spectrum] { return !spectrum.spectrum().isEmpty(); };
        in.spectrumBand = [&spectrum](int i, int n) { return spectrum.sampleBand(i, n); };
        return in;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            m_skip = QStringLiteral("pulseaudio is not installed");
        else
            QVERIFY2(startPulse(), "the test's PulseAudio server did not start");
    }
    void cleanupTestCase() {
        if (m_pulse.state() != QProcess::NotRunning) {
            m_pulse.terminate();
            if (!m_pulse.waitForFinished(3000)) m_pulse.kill();
            m_pulse.waitForFinished(3000);
        }
    }

    void risesOnAToneAndSettlesAfterPause() {
        if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
        test::TempHome home;
        test::disableFades();

        // The runner's half of the channel, measuring the server's output.
        SpectrumCapture capture(std::make_unique<PulseLoopbackBackend>());
        MethodChannel runnerSide(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Runner);
        runnerSide.setMethodCallHandler(
            [&capture](const MethodCall& call, MethodReply reply) { handleSpectrumCall(call, &capture, reply); });
        AudioSpectrumService::instance().reset();

        AudioPlayerOptions options = test::nullOutput();
        options.engine.audioOutput = QStringLiteral("pulse");
        AudioPlayerService player(options);
        const Track tone = test::wavTrack(home.path(), QStringLiteral("tone"), 8.0, 1000.0);
        player.playTrack(tone);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.positionMs() > 100, 10000);

        visualizer::VisualizerModel model(32);
        double t = 0;
        model.tick(t, inputsOf(player));
        double loudest = 0;
        int spectrumFrames = 0;
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < 4000 && (loudest < 0.3 || spectrumFrames < 30)) {
            QTest::qWait(16);
            t += 1.0 / 60.0;
            model.tick(t, inputsOf(player));
            if (model.usedSpectrum()) ++spectrumFrames;
            loudest = std::max(loudest, *std::max_element(model.levels().begin(), model.levels().end()));
        }
        QVERIFY2(spectrumFrames >= 30, qPrintable(QStringLiteral("spectrum in %1 frames").arg(spectrumFrames)));
        QVERIFY2(loudest >= 0.3, qPrintable(QString::number(loudest)));
        // The tone sits low in the spectrum: the top bars stay near rest.
        QVERIFY2(model.levels()[31] < 0.3, qPrintable(QString::number(model.levels()[31])));

        player.pause();
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        int frames = 0;
        while (!model.settled() && frames < 600) {
            t += 1.0 / 60.0;
            model.tick(t, inputsOf(player));
            ++frames;
        }
        QVERIFY2(model.settled(), qPrintable(QString::number(*std::max_element(model.levels().begin(), model.levels().end()))));
        QVERIFY(visualizer::stopsAtTick(false, false, player.isPlaying(), model.settled()));
        player.stop();
        capture.stop();
    }
};

QTEST_GUILESS_MAIN(TestVisualizerSpectrum)
#include "tst_visualizer_spectrum.moc"

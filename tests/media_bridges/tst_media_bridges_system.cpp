// The two desktop layers against real servers that the test starts itself: a private session bus
// driven by playerctl, and a PulseAudio server with a null sink that plays a generated tone.
#include "audio_fixtures.h"
#include "native_channels.h"
#include "core/platform/media_time.h"
#include "platform/linux/mpris_media_transport_bridge.h"
#include "platform/linux/pulse_loopback_backend.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace sorvane;
using namespace sorvane::runner;

namespace {

// One call that arrived at the application's end of the channel, kept so that tests can compare it
// later.
struct AppCall {
    QString method;
    QVariant arguments;
};

// Blocks until a child ends while the event loop keeps running, so the bridge can answer it.
bool waitWhileServing(QProcess& process, int timeoutMs = 10000) {
    // Waiting with waitForFinished would stop this thread's event loop. The child would then wait
    // for a D-Bus answer that only this thread can give, and both would hang until the timeout.
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs) QTest::qWait(5);
    // False means the time ran out and the child is still running; ending it is left to the
    // caller.
    return process.state() == QProcess::NotRunning;
}

bool isRoot() { return ::getuid() == 0; }

// Has to be a macro, because QSKIP returns from the function it stands in: inside a helper the
// test body would go on. The do-while makes it a single statement.
#define SKIP_WITHOUT_BUS()                                 \
    do {                                                   \
        if (!m_busSkip.isEmpty()) QSKIP(qPrintable(m_busSkip)); \
    } while (false)

}  // namespace

// All tests share the servers, channels and bridge that initTestCase sets up, and they run in the
// order of declaration. Some build on the state an earlier one left: the playerctl commands need
// the playing 200 s track from the tests before them. Moving or adding a test can therefore change
// what a later one sees.
class MediaBridgesSystemTest : public QObject {
    Q_OBJECT

private:
    test::TempHome m_home;
    // Holds the sound server's socket and the generated tone. Declared before the processes, so
    // the directory is removed only after they are gone.
    QTemporaryDir m_runtime;
    QProcess m_bus;
    QProcess m_pulse;
    QString m_busAddress;
    QString m_pulseServer;
    // The reason to skip, empty when the server is usable. Sound and bus have one each, so a
    // missing tool skips only the tests that need it.
    QString m_pulseSkip;
    QString m_busSkip;
    std::unique_ptr<NativeChannels> m_channels;
    // The application's ends of the channels; their counterparts are in m_channels.
    std::unique_ptr<MethodChannel> m_appNowPlaying;
    std::unique_ptr<MethodChannel> m_appSpectrum;
    QList<AppCall> m_appCalls;
    // Positions from the Seeked signal, in microseconds.
    QList<qlonglong> m_seeked;

    // Runs playerctl against the private bus and returns its trimmed output. If it does not start
    // or finish, a marker text is returned so that a comparison fails readably, and exitCode is
    // left untouched.
    QString playerctl(const QStringList& arguments, int* exitCode = nullptr) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=sorvane")} + arguments);
        if (!process.waitForStarted() || !waitWhileServing(process)) return QStringLiteral("<playerctl did not run>");
        if (exitCode) *exitCode = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Sends a call from the application's side and runs the event loop until the answer is there,
    // so tests can be written as plain sequences.
    MethodResult toRunner(MethodChannel& channel, const QString& method, const QVariant& arguments = {}) {
        return QCoro::waitFor(channel.invoke(method, arguments));
    }

    // The cast holds because the factory in initTestCase creates exactly this type.
    MprisMediaTransportBridge* mpris() const { return static_cast<MprisMediaTransportBridge*>(m_channels->mediaBridge()); }

    // The application's side of the now-playing channel: records what the runner sends.
    void installApplicationHandler() {
        m_appNowPlaying->setMethodCallHandler([this](const MethodCall& call, MethodReply reply) {
            m_appCalls << AppCall{call.method, call.arguments};
            // Answers at once without a value, so the runner's call completes.
            reply(MethodResult::success());
        });
    }

    bool startBus() {
        // The daemon stays in the foreground, so it remains this test's child and can be ended in
        // cleanupTestCase. It prints its address as one line, which is read below.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        if (!m_bus.waitForStarted()) return false;
        QElapsedTimer timer;
        timer.start();
        while (!m_bus.canReadLine() && timer.elapsed() < 5000) m_bus.waitForReadyRead(100);
        m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
        // An empty address covers both a timeout and a daemon that ended early.
        return !m_busAddress.isEmpty();
    }

    bool startPulse() {
        const QString socket = m_runtime.filePath(QStringLiteral("pulse-native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Runtime files and settings go to the temporary directory, away from the user's own sound
        // server.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("HOME"), m_runtime.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // Without a display no session bus is launched for it: two test servers on one bus clash over
        // the server's bus name.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_pulse.setProcessEnvironment(environment);
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -n no default script is loaded, so the server has only the null sink and the socket
        // given here. It must not exit when idle, because no client is connected between the
        // tests.
        QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("--log-level=error"),
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=sorvane_test rate=48000"),
                              QStringLiteral("-L"),
                              QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket};
        // As root the server refuses a per-user instance unless told it is not the system one.
        if (isRoot()) arguments << QStringLiteral("--system=false");
        m_pulse.start(QStringLiteral("pulseaudio"), arguments);
        if (!m_pulse.waitForStarted()) return false;
        m_pulseServer = QStringLiteral("unix:") + socket;
        QElapsedTimer timer;
        timer.start();
        // The server counts as ready once its socket file exists. The loop also ends early if the
        // process dies, instead of using up the 10 s.
        while (timer.elapsed() < 10000 && m_pulse.state() == QProcess::Running) {
            if (QFile::exists(socket)) return true;
            QTest::qWait(50);
        }
        return false;
    }

private Q_SLOTS:
    // Must be a slot for the string-based connect to find it. Qt Test does not run it as a test
    // because it takes an argument.
    void onSeeked(qlonglong position) { m_seeked << position; }

    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        // A name that was never connected gives a disconnected bus. The bridge receives this one
        // when the tools are missing, so the channels can still be opened.
        QDBusConnection bus(QStringLiteral("sorvane-no-bus"));
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            m_busSkip = QStringLiteral("dbus-daemon is not installed");
        else if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            m_busSkip = QStringLiteral("playerctl is not installed");
        if (m_busSkip.isEmpty()) {
            QVERIFY2(startBus(), "the test's session bus did not start");
            bus = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("sorvane-test-bus"));
            QVERIFY2(bus.isConnected(), qPrintable(m_busAddress));
        // Heard as another client would hear it, on a connection of its own.
        QDBusConnection listener = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("sorvane-test-listener"));
        // The empty service name accepts the signal from any sender. The connection stays open
        // after the local variable is gone, since QtDBus keeps it under its name.
        QVERIFY(listener.connect(QString(), QString::fromLatin1(kMprisObjectPath), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                            QStringLiteral("Seeked"), this, SLOT(onSeeked(qlonglong))));
        }

        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty())
            m_pulseSkip = QStringLiteral("pulseaudio or paplay is not installed");
        else
            QVERIFY2(startPulse(), "the test's PulseAudio server did not start");

        NativeChannelFactories factories;
        // The captured copy refers to the same connection as bus.
        factories.mediaBridge = [bus](QWindow* window) { return std::make_unique<MprisMediaTransportBridge>(window, bus); };
        m_channels = std::make_unique<NativeChannels>(std::move(factories));
        m_channels->open(nullptr);
        // Nothing else is on the private bus, so the plain name must be free; without a bus there
        // is no name to check.
        if (m_busSkip.isEmpty()) QCOMPARE(mpris()->serviceName(), QString::fromLatin1(kMprisServiceName));
        m_appNowPlaying = std::make_unique<MethodChannel>(QString::fromLatin1(kNowPlayingChannel), ChannelSide::Application);
        m_appSpectrum = std::make_unique<MethodChannel>(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Application);
        installApplicationHandler();
    }

    // The channels and the bridge go first, while the bus is still there; the servers are stopped
    // afterwards.
    void cleanupTestCase() {
        m_appSpectrum.reset();
        m_appNowPlaying.reset();
        m_channels.reset();
        for (QProcess* child : {&m_pulse, &m_bus}) {
            // A server that was skipped was never started and needs no stopping.
            if (child->state() == QProcess::NotRunning) continue;
            child->terminate();
            // A server that ignores the polite request for 3 s is killed; the second wait collects
            // it.
            if (!child->waitForFinished(3000)) child->kill();
            child->waitForFinished(3000);
        }
    }

    // There is no skip here, so these answers must come with and without a session bus.
    void channelAnswersThroughTheWindow() {
        const MethodResult ping = toRunner(*m_appNowPlaying, QStringLiteral("ping"));
        QVERIFY(ping.isSuccess());
        // The answer is this fixed text on Linux too, so a platform name must not be expected.
        QCOMPARE(ping.value.toString(), QStringLiteral("windows-smtc"));
        const MethodResult refused = toRunner(*m_appNowPlaying, QStringLiteral("updateTrack"), QVariantList{1});
        QCOMPARE(refused.errorCode, QStringLiteral("invalid_state"));
        QCOMPARE(refused.errorMessage, QStringLiteral("SMTC is unavailable"));
    }

    void playerctlSeesThePlayingTrack() {
        SKIP_WITHOUT_BUS();
        const QVariantMap track{{"title", "Тестовая песня"},
                                {"artist", "Sorvane Tester"},
                                {"album", "Первый альбом"},
                                {"artworkUrl", "https://img.example/cover.jpg"},
                                {"isPlaying", true},
                                {"position", 12.5},
                                {"duration", 200.0}};
        QVERIFY(toRunner(*m_appNowPlaying, QStringLiteral("updateTrack"), track).isSuccess());
        // The channel carries seconds and MPRIS microseconds, so 200.0 becomes 200000000.
        QCOMPARE(playerctl({"metadata", "--format", "{{title}}|{{artist}}|{{album}}|{{mpris:length}}|{{mpris:artUrl}}"}),
                 QStringLiteral("Тестовая песня|Sorvane Tester|Первый альбом|200000000|https://img.example/cover.jpg"));
        QCOMPARE(playerctl({"status"}), QStringLiteral("Playing"));
        // The position runs on from 12.5 s while playing.
        const double position = playerctl({"position"}).toDouble();
        // The upper limit leaves several seconds for starting playerctl on a slow machine.
        QVERIFY2(position >= 12.5 && position < 20.0, qPrintable(QString::number(position)));
    }

    void brokenTextStillReachesTheDesktop() {
        SKIP_WITHOUT_BUS();
        // A lone surrogate cannot travel as UTF-8; it must show as a replacement, not break the bus.
        const QString broken = QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B");
        QVERIFY(toRunner(*m_appNowPlaying, QStringLiteral("updateTrack"),
                         QVariantMap{{"title", broken}, {"isPlaying", true}, {"duration", 200.0}}).isSuccess());
        const QString shown = playerctl({"metadata", "--format", "{{title}}"});
        // Three characters: A, one replacement and B. A dropped surrogate would give two.
        QVERIFY2(shown.startsWith(QLatin1Char('A')) && shown.endsWith(QLatin1Char('B')) && shown.size() == 3,
                 qPrintable(shown));
        QVERIFY(mpris()->serviceName() == QString::fromLatin1(kMprisServiceName));
    }

    void secondCopyTakesAnInstanceName() {
        SKIP_WITHOUT_BUS();
        // Needs a connection of its own: on the first bridge's connection the name would already
        // be owned by the asker and no clash would arise.
        const QDBusConnection other = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("sorvane-second-copy"));
        MprisMediaTransportBridge second(nullptr, other);
        QVERIFY(second.initialize());
        // The process id keeps the suffix distinct between running copies.
        QCOMPARE(second.serviceName(), QString::fromLatin1(kMprisServiceName) + QStringLiteral(".instance") +
                                           QString::number(QCoreApplication::applicationPid()));
    }

    void playerctlCommandsReachTheApplication_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        // Becomes "pause" only because the earlier tests left the track playing; the paused case
        // is checked further down.
        QTest::newRow("play-pause while playing") << QStringList{"play-pause"} << "pause" << QVariant();
        QTest::newRow("next") << QStringList{"next"} << "next" << QVariant();
        QTest::newRow("previous") << QStringList{"previous"} << "previous" << QVariant();
        QTest::newRow("play") << QStringList{"play"} << "play" << QVariant();
        // playerctl takes seconds and the application gets milliseconds. An absolute position
        // arrives as seek, a relative one as seekBy with its sign: "5-" gives -5000.
        QTest::newRow("absolute position") << QStringList{"position", "30"} << "seek"
                                           << QVariant(QVariantMap{{"position", qint64(30000)}});
        QTest::newRow("relative position") << QStringList{"position", "10+"} << "seekBy"
                                           << QVariant(QVariantMap{{"position", qint64(10000)}});
        QTest::newRow("backwards") << QStringList{"position", "5-"} << "seekBy"
                                   << QVariant(QVariantMap{{"position", qint64(-5000)}});
    }
    void playerctlCommandsReachTheApplication() {
        SKIP_WITHOUT_BUS();
        QFETCH(QStringList, command);
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        m_appCalls.clear();
        // Starts at -1 so that a playerctl that never ran is not taken for a success.
        int exitCode = -1;
        playerctl(command, &exitCode);
        QCOMPARE(exitCode, 0);
        // The call may reach the application after playerctl has ended, hence the polling.
        QTRY_COMPARE(m_appCalls.size(), 1);
        QCOMPARE(m_appCalls.first().method, method);
        QCOMPARE(m_appCalls.first().arguments, arguments);
    }

    void stopAndPositionsOutsideTheTrackSendNothing() {
        SKIP_WITHOUT_BUS();
        m_appCalls.clear();
        playerctl({"stop"});
        playerctl({"position", "500"});  // past the 200 s track
        playerctl({"next"});             // a marker: everything before it has been handled
        QTRY_COMPARE(m_appCalls.size(), 1);
        // A forwarded stop or seek would have been recorded before the marker, so the first
        // entry's name gives it away.
        QCOMPARE(m_appCalls.first().method, QStringLiteral("next"));
    }

    void pausedStateTogglesToPlayAndSignalsTheSeek() {
        SKIP_WITHOUT_BUS();
        // Signals from earlier tests do not count here.
        m_seeked.clear();
        QVERIFY(toRunner(*m_appNowPlaying, QStringLiteral("updatePlaybackState"),
                         QVariantMap{{"isPlaying", false}, {"position", 30.0}}).isSuccess());
        QCOMPARE(playerctl({"status"}), QStringLiteral("Paused"));
        // While paused the position stands still, so it can be compared exactly, unlike in the
        // playing test.
        QCOMPARE(playerctl({"position"}).toDouble(), 30.0);
        // Playback was elsewhere, so the new position is announced once: 30 s as 30,000,000
        // microseconds.
        QTRY_COMPARE(m_seeked, QList<qlonglong>{30000000});
        // A state change where playback already was is no seek.
        QVERIFY(toRunner(*m_appNowPlaying, QStringLiteral("updatePlaybackState"),
                         QVariantMap{{"isPlaying", false}, {"position", 30.2}}).isSuccess());
        m_appCalls.clear();
        playerctl({"play-pause"});
        QTRY_COMPARE(m_appCalls.size(), 1);
        QCOMPARE(m_appCalls.first().method, QStringLiteral("play"));
        // The 0.2 s between 30.0 and 30.2 caused no second signal. Checking after a whole
        // playerctl round trip gives a stray one time to arrive.
        QCOMPARE(m_seeked.size(), 1);
    }

    void artworkReachesTheDesktopOnlyWhenSafe_data() {
        QTest::addColumn<QString>("artwork");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none clears the previous picture") << "" << "";
        // A plain path is turned into a file address, while the data address below is left out
        // altogether.
        QTest::newRow("local file path") << "/tmp/cover.png" << "file:///tmp/cover.png";
        QTest::newRow("data address") << "data:image/png;base64,AAAA" << "";
        QTest::newRow("https again") << "https://img.example/b.jpg" << "https://img.example/b.jpg";
    }
    void artworkReachesTheDesktopOnlyWhenSafe() {
        SKIP_WITHOUT_BUS();
        QFETCH(QString, artwork);
        QFETCH(QString, shown);
        // Each row starts from a track that had a picture.
        QVERIFY(toRunner(*m_appNowPlaying, QStringLiteral("updateTrack"),
                         QVariantMap{{"title", "Before"}, {"artworkUrl", "https://img.example/a.jpg"}}).isSuccess());
        QVERIFY(toRunner(*m_appNowPlaying, QStringLiteral("updateTrack"),
                         QVariantMap{{"title", "After"}, {"artworkUrl", artwork}, {"isPlaying", true}}).isSuccess());
        // The title proves that the second update is on display, so an empty picture was cleared
        // and is not merely still to come.
        QCOMPARE(playerctl({"metadata", "--format", "{{title}}|{{mpris:artUrl}}"}), QStringLiteral("After|") + shown);
    }

    // Any client may send any number, and a service any duration: nothing overflows, what reaches the
    // application is bounded, and the desktop reads bounded values back.
    void absurdNumbersAreBounded_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("method");  // what reaches the application, empty for nothing
        QTest::addColumn<qint64>("positionMs");
        // Relative seeks are forwarded, but cut to the largest media time in either direction;
        // absolute positions outside the track are ignored instead.
        QTest::newRow("Seek INT64_MAX") << "Seek" << std::numeric_limits<qlonglong>::max() << "seekBy" << kMaxMediaMs;
        QTest::newRow("Seek INT64_MIN") << "Seek" << std::numeric_limits<qlonglong>::min() << "seekBy" << -kMaxMediaMs;
        QTest::newRow("SetPosition INT64_MAX") << "SetPosition" << std::numeric_limits<qlonglong>::max() << ""
                                               << qint64(0);  // past the (bounded) track: ignored
        // 3,600,000,000 microseconds are 3,600,000 ms, which lies inside the bounded track and
        // passes unchanged.
        QTest::newRow("SetPosition an hour in") << "SetPosition" << qlonglong(3'600'000'000) << "seek" << qint64(3'600'000);
        QTest::newRow("SetPosition INT64_MIN") << "SetPosition" << std::numeric_limits<qlonglong>::min() << "" << qint64(0);
    }
    void absurdNumbersAreBounded() {
        SKIP_WITHOUT_BUS();
        QFETCH(QString, member);
        QFETCH(qlonglong, value);
        QFETCH(QString, method);
        QFETCH(qint64, positionMs);
        // A duration of 1e17 ms from a service, in the seconds the channel carries.
        QVERIFY(toRunner(*m_appNowPlaying, QStringLiteral("updateTrack"),
                         QVariantMap{{"title", "Endless " + member}, {"isPlaying", true}, {"position", 1e300},
                                     {"duration", 1e14}}).isSuccess());
        // Speaks D-Bus directly so that the exact 64-bit values can be sent.
        QDBusConnection client = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("sorvane-test-client"));
        const QString service = QString::fromLatin1(kMprisServiceName);
        const QString path = QString::fromLatin1(kMprisObjectPath);
        const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
        get << player << QStringLiteral("Metadata");
        // Asynchronous, because the bridge answers on this same thread: a blocking call would wait
        // for a reply that cannot be produced meanwhile.
        QDBusPendingCallWatcher metadata(client.asyncCall(get));
        QTRY_VERIFY(metadata.isFinished());
        // The property comes wrapped in a D-Bus variant. A failed call has no first argument and
        // ends as an empty map, which the next comparison catches.
        const QVariantMap map = qdbus_cast<QVariantMap>(
            metadata.reply().arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>());
        QCOMPARE(map.value("mpris:length").toLongLong(), kMaxMediaMs * 1000);

        m_appCalls.clear();
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, player, member);
        // SetPosition takes the track's id before the position, and the id has to be that of the
        // current track; Seek takes the offset alone.
        if (member == QLatin1String("SetPosition"))
            call << QVariant::fromValue(map.value("mpris:trackid").value<QDBusObjectPath>());
        call << value;
        QDBusPendingCallWatcher answer(client.asyncCall(call));
        QTRY_VERIFY(answer.isFinished());
        // An out-of-range number is dealt with quietly and does not come back as a D-Bus error.
        QVERIFY(!answer.isError());
        QDBusMessage position = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
        position << player << QStringLiteral("Position");
        QDBusPendingCallWatcher read(client.asyncCall(position));
        QTRY_VERIFY(read.isFinished());
        const qlonglong us = read.reply().arguments().value(0).value<QDBusVariant>().variant().toLongLong();
        // The track was sent with a position of 1e300 s, yet what clients read stays between 0 and
        // the limit.
        QVERIFY2(us >= 0 && us <= kMaxMediaMs * 1000, qPrintable(QString::number(us)));
        // Closes the named connection so that the next row opens a new one under the same name.
        QDBusConnection::disconnectFromBus(QStringLiteral("sorvane-test-client"));
        if (method.isEmpty()) {
            // The absence of a call cannot be polled for, so the test gives it 100 ms to show up.
            QTest::qWait(100);
            QVERIFY(m_appCalls.isEmpty());
            return;
        }
        QTRY_COMPARE(m_appCalls.size(), 1);
        QCOMPARE(m_appCalls.first().method, method);
        QCOMPARE(m_appCalls.first().arguments.toMap().value("position").toLongLong(), positionMs);
    }

    void clearStopsAndEmptiesTheDisplay() {
        SKIP_WITHOUT_BUS();
        QVERIFY(toRunner(*m_appNowPlaying, QStringLiteral("clear"), QVariantMap{}).isSuccess());
        QCOMPARE(playerctl({"status"}), QStringLiteral("Stopped"));
        // The old title must be gone too, not just the playing state.
        QCOMPARE(playerctl({"metadata", "--format", "{{title}}"}), QString());
    }

    void mediaKeysOfTheBridgeReachTheApplication() {
        SKIP_WITHOUT_BUS();
        m_appCalls.clear();
        // Buttons are handed straight to the bridge. Fast forward and rewind jump 10 s each way
        // and stop sends nothing, so three presses make two calls.
        m_channels->mediaBridge()->dispatchButton(int(MediaButton::FastForward));
        m_channels->mediaBridge()->dispatchButton(int(MediaButton::Stop));
        m_channels->mediaBridge()->dispatchButton(int(MediaButton::Rewind));
        QTRY_COMPARE(m_appCalls.size(), 2);
        QCOMPARE(m_appCalls[0].arguments.toMap().value("position"), QVariant(qint64(10000)));
        QCOMPARE(m_appCalls[1].arguments.toMap().value("position"), QVariant(qint64(-10000)));
    }

    void noSoundServerAnswersZerosAndRetries() {
        // Set while no capture thread runs: the client library reads it when it connects.
        qputenv("PULSE_SERVER", "unix:" + m_runtime.filePath(QStringLiteral("no-server")).toUtf8());
        // A separate capture, so the one behind the channel is not started while the server
        // address is wrong.
        SpectrumCapture capture(std::make_unique<PulseLoopbackBackend>());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 1200) {
            QCOMPARE(capture.getSpectrum(), spectrum::Bands{});
            // It has to go on running although no server answers, which is what lets it recover
            // once one appears.
            QVERIFY(capture.isRunning());
            QTest::qWait(15);
        }
        // Ends the capture before the next test changes PULSE_SERVER.
        capture.stop();
    }

    void playingToneGivesNonZeroBands() {
        if (!m_pulseSkip.isEmpty()) QSKIP(qPrintable(m_pulseSkip));
        // Points this process, and so the channel's capture, at the test server; paplay gets the
        // same address through its own environment below.
        qputenv("PULSE_SERVER", m_pulseServer.toUtf8());
        const QString wav = m_runtime.filePath(QStringLiteral("tone.wav"));
        QVERIFY(test::writeBytes(wav, test::makeWav({48000, 2, 4.0, 1000.0})));

        QProcess player;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), m_pulseServer);
        player.setProcessEnvironment(environment);
        player.setProcessChannelMode(QProcess::ForwardedChannels);
        player.start(QStringLiteral("paplay"), {QStringLiteral("--device=sorvane_test"), wav});
        QVERIFY(player.waitForStarted());

        // Polled through the channel as the application does, at most every 15 ms.
        QList<double> loudest;
        QElapsedTimer timer;
        timer.start();
        double peak = 0.0;
        // Stops at the first reading with a band of at least 0.5, so loudest holds that very
        // reading for the checks after the loop.
        while (timer.elapsed() < 3500 && peak < 0.5) {
            const MethodResult reply = toRunner(*m_appSpectrum, QStringLiteral("getSpectrum"));
            QVERIFY(reply.isSuccess());
            loudest = reply.value.value<QList<double>>();
            QCOMPARE(loudest.size(), 32);
            peak = *std::max_element(loudest.begin(), loudest.end());
            QTest::qWait(15);
        }
        QVERIFY2(peak >= 0.5, qPrintable(QStringLiteral("loudest band %1").arg(peak)));
        // The tone (bin 21.3 at 48 kHz) is where the levels are; the top bands stay empty.
        const int band = int(std::max_element(loudest.begin(), loudest.end()) - loudest.begin());
        const auto [lo, hi] = spectrum::bandBinRange(band, 48000);
        // True when the band's bins overlap 18 to 24, which allows for the tone spreading into
        // bins next to 21.3.
        QVERIFY2(lo <= 24 && 18 <= hi, qPrintable(QStringLiteral("band %1: bins %2-%3").arg(band).arg(lo).arg(hi)));
        QVERIFY(loudest[31] < 0.05);

        // Cut off at once, so the fall begins here and not at the end of the file.
        player.kill();
        player.waitForFinished(3000);
        // Silence from the output lets the levels fall back toward the floor.
        QElapsedTimer fall;
        fall.start();
        // Starts from the peak found above, which was at least 0.5, so at least one reading is
        // taken.
        while (fall.elapsed() < 3000 && peak >= 0.01) {
            const auto bands = toRunner(*m_appSpectrum, QStringLiteral("getSpectrum")).value.value<QList<double>>();
            peak = *std::max_element(bands.begin(), bands.end());
            QTest::qWait(15);
        }
        QVERIFY2(peak < 0.01, qPrintable(QString::number(peak)));
        QVERIFY(toRunner(*m_appSpectrum, QStringLiteral("stop")).isSuccess());
        // A stop sent through the channel must end the capture itself, not just return success.
        QVERIFY(!m_channels->spectrumCapture()->isRunning());
    }
};

QTEST_MAIN(MediaBridgesSystemTest)
#include "tst_media_bridges_system.moc"

// The real program in a fresh home: it reaches its first frame, shows the first-run setup until the
// flag is set, and a close request ends it with code 0.
#include "temp_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Starts the built program as a child process in a temporary home, follows what it prints, and
// ends it with a signal. Each data row supplies the settings file to seed and the screen name the
// log must report. A Run carries one launch: start comes first, waitFor then gathers output until
// a log line appears, and the later checks read that same gathered text. closeAndExpectZero comes
// last, since it ends the process.
class ShellProcessTest : public QObject {
    Q_OBJECT

    struct Run {
        // Declared before the process so it is destroyed after it: the QProcess destructor kills a
        // child still running, and only then is its home deleted.
        QTemporaryDir home;
        QProcess process;
        // Holds everything read so far, so a line split over two reads, or one that came during an
        // earlier wait, still matches.
        QByteArray output;

        void start(const QByteArray& settings) {
            const QString config = home.path() + "/.config";
            if (!settings.isEmpty()) {
                // Where AppPaths puts the roaming folder.
                const QString dir = config + "/Sorvane";
                QDir().mkpath(dir);
                // Local to this block: its destructor flushes and closes the file before the
                // program starts and reads it.
                QFile file(dir + "/settings.json");
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(settings);
            }
            QProcessEnvironment env = sorvane::test::homeEnvironment(home.path());
            env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
            process.setProcessEnvironment(env);
            // Qt's log goes to standard error by default; merged, it arrives through the same
            // readAll as standard output.
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(QStringLiteral(SORVANE_RUNNER_PATH), {});
            QVERIFY(process.waitForStarted());
        }
        bool waitFor(const QRegularExpression& pattern, int timeoutMs) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < timeoutMs) {
                if (pattern.match(QString::fromUtf8(output)).hasMatch()) return true;
                // A program that exits early ends the wait at once instead of using up the whole
                // timeout.
                if (process.state() == QProcess::NotRunning) break;
                process.waitForReadyRead(50);
                output += process.readAll();
            }
            // Picks up what arrived last, so a line printed just before exit or timeout still
            // counts.
            output += process.readAll();
            return pattern.match(QString::fromUtf8(output)).hasMatch();
        }
        QString text() const { return QString::fromUtf8(output); }
    };

    static void closeAndExpectZero(Run& run) {
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(run.process.processId()), SIGTERM);  // the runner makes it a close request
        // Waits longer than the limit checked below: an exit after 12 s gets through here and
        // fails there with its time, while one beyond 20 s fails here with the program's output.
        QVERIFY2(run.process.waitForFinished(20000), qPrintable(run.text()));
        run.output += run.process.readAll();
        // Checked before the code, which means something only after a normal exit; dying from an
        // unhandled SIGTERM would be a CrashExit.
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 0);
        // Prompt even in the sanitizer build on a machine busy with the rest of the suite.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

private Q_SLOTS:
    void homeView_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("screen");
        // Direct API routing: the automatic host choice would probe the product's real host.
        QTest::newRow("fresh home") << QByteArray(R"({"sorvane_routing_mode":"direct"})") << "first-run setup";
        QTest::newRow("setup completed")
            << QByteArray(R"({"sorvane_routing_mode":"direct","sorvane_onboarding_completed":true})") << "main screen";
        QTest::newRow("legacy flag")
            << QByteArray(R"({"sorvane_routing_mode":"direct","tavrine_onboarding_completed":true})") << "main screen";
        // Every key the services read at start-up, holding a value of a kind no reader accepts.
        QByteArray wrong = R"({"sorvane_routing_mode":"direct","tavrine_onboarding_completed":7)";
        // Extends the still open JSON object, one `,"key":{"not":["a",1]}` per key; the brace
        // after the loop closes it.
        for (const char* key :
             {"sorvane_onboarding_completed", "sorvane_app_language_v1", "sorvane_api_direct_host",
              "sorvane_api_global_host", "sorvane_api_own_domain", "sorvane_custom_host", "sorvane_last_active_host",
              "sorvane_audio_cache", "sorvane_auto_cache_played_tracks", "sorvane_auto_download_likes",
              "sorvane_auto_download_on_play", "sorvane_auto_download_playlists", "sorvane_custom_downloads_path_v1",
              "sorvane_disliked_tracks_v1", "sorvane_favorite_tracks_v2", "sorvane_favorite_artists",
              "sorvane_hidden_playlist_keys_v1", "sorvane_universal_imported_playlists_v1",
              "sorvane_listening_seconds_v1", "sorvane_profile_favorite_artist_v1", "sorvane_profile_favorite_track_v1",
              "sorvane_enable_volume_fade", "sorvane_volume_fade_duration", "sorvane_equalizer_bands",
              "sorvane_equalizer_bass_boost", "sorvane_equalizer_enabled", "sorvane_equalizer_preset",
              "sorvane_equalizer_reverb", "sorvane_wave_engine", "sorvane_wave_mode", "sorvane_wave_profile_v1",
              "sorvane_wave_sources", "sorvane_soundcloud_client_id", "sorvane_youtube_cookie_file_path",
              "sorvane_youtube_cookie_imported_at", "sorvane_youtube_cookie_map", "sorvane_ytdlp_path"})
            wrong += QByteArray(",\"") + key + "\":{\"not\":[\"a\",1]}";
        wrong += "}";
        // Neither the number 7 nor an object may count as a completed flag, so setup is expected.
        QTest::newRow("wrong-typed settings") << wrong << "first-run setup";
    }
    void homeView() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, screen);
        Run run;
        run.start(settings);
        QVERIFY2(run.waitFor(QRegularExpression(R"(\[Startup\] First frame: \d+ ms)"), 60000), qPrintable(run.text()));
        // The screen name goes into the pattern unescaped, so names in the data rows must hold no
        // special regex characters.
        QVERIFY2(run.waitFor(QRegularExpression("\\[SorvaneApp\\] Home view: " + screen), 5000), qPrintable(run.text()));
        // Gives a second first-frame report or a late warning time to arrive before the checks
        // below.
        QTest::qWait(300);
        run.output += run.process.readAll();
        QCOMPARE(run.text().count("[Startup] First frame:"), 1);
        QVERIFY2(!run.text().contains("WindowManager init warning"), qPrintable(run.text()));
        QVERIFY2(!run.text().contains("(failed to build)"), qPrintable(run.text()));
        closeAndExpectZero(run);
    }
};

QTEST_GUILESS_MAIN(ShellProcessTest)
#include "tst_shell_process.moc"

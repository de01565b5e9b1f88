// The real program in a fresh home: it reaches its first frame, shows the first-run setup until the
// flag is set, and a close request ends it with code 0.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class ShellProcessTest : public QObject {
    Q_OBJECT

    struct Run {
        QTemporaryDir home;
        QProcess process;
        QByteArray output;

        void start(const QByteArray& settings) {
            const QString config = home.path() + "/.config";
            if (!settings.isEmpty()) {
                // Where AppPaths puts the roaming folder.
                const QString dir = config + "/Sorvane";
                QDir().mkpath(dir);
                QFile file(dir + "/settings.json");
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(settings);
            }
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home.path());
            env.insert("XDG_CONFIG_HOME", config);
            env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
            env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
            env.insert("XDG_STATE_HOME", home.path() + "/.local/state");
            env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
            process.setProcessEnvironment(env);
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(QStringLiteral(SORVANE_RUNNER_PATH), {});
            QVERIFY(process.waitForStarted());
        }
        bool waitFor(const QRegularExpression& pattern, int timeoutMs) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < timeoutMs) {
                if (pattern.match(QString::fromUtf8(output)).hasMatch()) return true;
                if (process.state() == QProcess::NotRunning) break;
                process.waitForReadyRead(50);
                output += process.readAll();
            }
            output += process.readAll();
            return pattern.match(QString::fromUtf8(output)).hasMatch();
        }
        QString text() const { return QString::fromUtf8(output); }
    };

    static void closeAndExpectZero(Run& run) {
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(run.process.processId()), SIGTERM);  // the runner makes it a close request
        QVERIFY2(run.process.waitForFinished(5000), qPrintable(run.text()));
        run.output += run.process.readAll();
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 0);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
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
        QTest::newRow("wrong-typed settings")
            << QByteArray(R"({"sorvane_routing_mode":"direct","sorvane_onboarding_completed":"yes",)"
                          R"("sorvane_app_language_v1":5,"sorvane_custom_downloads_path_v1":[1],)"
                          R"("sorvane_hidden_playlist_keys_v1":"x","sorvane_player_state":{"a":1}})")
            << "first-run setup";
    }
    void homeView() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, screen);
        Run run;
        run.start(settings);
        QVERIFY2(run.waitFor(QRegularExpression(R"(\[Startup\] First frame: \d+ ms)"), 60000), qPrintable(run.text()));
        QVERIFY2(run.waitFor(QRegularExpression("\\[SorvaneApp\\] Home view: " + screen), 5000), qPrintable(run.text()));
        QTest::qWait(300);
        run.output += run.process.readAll();
        QCOMPARE(run.text().count("[Startup] First frame:"), 1);
        QVERIFY2(!run.text().contains("WindowManager init warning"), qPrintable(run.text()));
        closeAndExpectZero(run);
    }
};

QTEST_GUILESS_MAIN(ShellProcessTest)
#include "tst_shell_process.moc"

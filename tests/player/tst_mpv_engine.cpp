// libmpv is loaded at run time: an engine made before the load holds what it is given and hands it
// to mpv once its handle exists; a file opened before the load still plays.
#include "player_test_util.h"
#include "temp_home.h"

#include "core/player/mpv_engine.h"
#include "core/player/mpv_library.h"

#include <QSignalSpy>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

class TestMpvEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nothing in this process has loaded libmpv yet.
    void settingsBeforeTheLibraryReachMpv() {
        MpvEngine::Options options;
        options.audioOutput = QStringLiteral("null");
        MpvEngine engine(options);
        engine.setVolume(37.5);
        engine.setSpeed(1.25);
        engine.setPaused(true);
        QVERIFY(engine.setAudioFilter(QStringLiteral("lavfi=[volume=0.5]")));
        QVERIFY(engine.isPaused());
        QVERIFY2(!MpvLibrary::isLoaded(), "making an engine must not load libmpv");

        QVERIFY(engine.isValid());  // the first call that needs mpv loads it
        QVERIFY(MpvLibrary::isLoaded());
        QCOMPARE(engine.property("volume"), QStringLiteral("37.500000"));
        QCOMPARE(engine.property("speed"), QStringLiteral("1.250000"));
        QCOMPARE(engine.property("pause"), QStringLiteral("yes"));
        QVERIFY2(engine.audioFilter().contains(QLatin1String("volume")), qPrintable(engine.audioFilter()));
    }

    // Once loaded, a new engine makes its handle by itself, and an open plays.
    void openAfterTheLoadPlays() {
        TempHome home;
        MpvEngine::Options options;
        options.audioOutput = QStringLiteral("null");
        MpvEngine engine(options);
        QSignalSpy opened(&engine, &MpvEngine::openFinished);
        const QString path = home.path() + QStringLiteral("/tone.flac");
        ToneSpec spec;
        spec.seconds = 2.0;
        QVERIFY(writeFlac(path, spec, AudioTags{QStringLiteral("tone"), QStringLiteral("Tester"), {}, {}, 0, 0}));
        engine.open(QUrl::fromLocalFile(path), {}, 0, false);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        QVERIFY2(opened.first().at(1).toBool(), qPrintable(opened.first().at(2).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(engine.position() > 0.2, 10000);
    }
};

QTEST_GUILESS_MAIN(TestMpvEngine)
#include "tst_mpv_engine.moc"

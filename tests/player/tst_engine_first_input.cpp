// The program has libmpv loaded at the user's first input, and not before. Its own program, so that
// nothing loaded libmpv before it.
#include "core/player/mpv_library.h"

#include <QTest>

using namespace sorvane;

class TestEngineFirstInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsAtTheFirstInput() {
        MpvLibrary::preloadAtFirstInput(QCoreApplication::instance());
        QObject target;
        // A pointer passing over the window, a repaint or a timer is not use.
        for (const QEvent::Type type : {QEvent::MouseMove, QEvent::Enter, QEvent::UpdateRequest, QEvent::Timer}) {
            QEvent event(type);
            QCoreApplication::sendEvent(&target, &event);
        }
        QTest::qWait(400);  // a load begun by them would have ended by now
        QVERIFY(!MpvLibrary::isLoaded());

        QEvent press(QEvent::MouseButtonPress);
        QCoreApplication::sendEvent(&target, &press);
        QTRY_VERIFY_WITH_TIMEOUT(MpvLibrary::isLoaded(), 20000);
        QVERIFY(MpvLibrary::api());
    }
};

QTEST_GUILESS_MAIN(TestEngineFirstInput)
#include "tst_engine_first_input.moc"

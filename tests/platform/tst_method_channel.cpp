/*
 * Pairs of channels with the same name, one on the application side and one on the runner side,
 * exchange calls here, and the tests pin down how those calls are answered. A call goes from
 * invoke() or invokeMethod() to the handler set on the opposite side, whose MethodReply carries
 * the result back. Delivery needs the event loop, so the tests either block in QCoro::waitFor(),
 * which runs it, or poll with a QTRY macro. A separate data-driven test covers redactStreamUrls(),
 * which replaces web addresses in log text.
 */
#include "core/platform/log.h"
#include "core/platform/method_channel.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>

using namespace sorvane;

class MethodChannelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingHandlerAnswersNotImplemented() {
        // No runner channel is created under this name, and the call must still end with an answer
        // instead of waiting forever.
        MethodChannel app(QStringLiteral("test/none"), ChannelSide::Application);
        const MethodResult r = QCoro::waitFor(app.invoke("anything"));
        QCOMPARE(r.kind, MethodResult::Kind::NotImplemented);
    }

    void callsCrossToTheOtherSideOnly() {
        MethodChannel runner(QStringLiteral("test/cross"), ChannelSide::Runner);
        MethodChannel app(QStringLiteral("test/cross"), ChannelSide::Application);
        QStringList seenByRunner;
        runner.setMethodCallHandler([&](const MethodCall& call, MethodReply reply) {
            seenByRunner << call.method;
            if (call.method == QLatin1String("updateMetadata"))
                reply(MethodResult::success(call.arguments.toMap().value("title")));
            else
                reply(MethodResult::notImplemented());
        });
        bool handledSynchronously = true;
        app.invokeMethod("updateMetadata", QVariantMap{{"title", "Song"}}, [](MethodResult) {});
        // No event loop has run since invokeMethod(), so the list must still be empty; a handler
        // run inside the call would already have added "updateMetadata".
        handledSynchronously = !seenByRunner.isEmpty();
        QVERIFY(!handledSynchronously);  // delivered on a later turn of the loop

        const MethodResult ok = QCoro::waitFor(app.invoke("updateMetadata", QVariantMap{{"title", "Song"}}));
        QVERIFY(ok.isSuccess());
        QCOMPARE(ok.value.toString(), QStringLiteral("Song"));
        QCOMPARE(QCoro::waitFor(app.invoke("unknown")).kind, MethodResult::Kind::NotImplemented);
        // The runner's own calls go to the application side, which has no handler.
        QCOMPARE(QCoro::waitFor(runner.invoke("play")).kind, MethodResult::Kind::NotImplemented);
    }

    void lateAndRepeatedRepliesArriveOnce() {
        MethodChannel runner(QStringLiteral("test/late"), ChannelSide::Runner);
        MethodChannel app(QStringLiteral("test/late"), ChannelSide::Application);
        runner.setMethodCallHandler([](const MethodCall&, MethodReply reply) {
            // The handler returns before answering, so the copied reply must stay usable 50 ms
            // later.
            QTimer::singleShot(50, [reply] {
                reply(MethodResult::error("busy", "later"));
                reply(MethodResult::success(1));
            });
        });
        int replies = 0;
        MethodResult last;
        app.invokeMethod("x", {}, [&](MethodResult r) {
            ++replies;
            last = r;
        });
        QTRY_COMPARE(replies, 1);
        // Both replies are sent in the same timer callback, so a second delivery would show up
        // within this extra wait and raise the count to 2.
        QTest::qWait(100);
        QCOMPARE(replies, 1);
        QCOMPARE(last.kind, MethodResult::Kind::Error);
        QCOMPARE(last.errorCode, QStringLiteral("busy"));
    }

    void destroyedChannelRemovesItsHandler() {
        // app outlives the inner scope, so its second call is made after the runner and its
        // handler are gone.
        MethodChannel app(QStringLiteral("test/gone"), ChannelSide::Application);
        {
            MethodChannel runner(QStringLiteral("test/gone"), ChannelSide::Runner);
            runner.setMethodCallHandler([](const MethodCall&, MethodReply reply) { reply(MethodResult::success()); });
            QVERIFY(QCoro::waitFor(app.invoke("x")).isSuccess());
        }
        QCOMPARE(QCoro::waitFor(app.invoke("x")).kind, MethodResult::Kind::NotImplemented);
    }

    void redactsStreamAddresses_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Opening https://cf-media.sndcdn.com/a.mp3?Policy=x&Signature=y now"
                               << "Opening <stream-url-redacted> now";
        // A quote ends an address just as a space does, so the closing quote stays in the output.
        QTest::newRow("two, quoted") << R"(url="http://a/b" and http://c/d)"
                                     << R"(url="<stream-url-redacted>" and <stream-url-redacted>)";
        QTest::newRow("no address") << "Buffering 40%" << "Buffering 40%";
        QTest::newRow("local file kept") << "/home/u/Music/a.flac" << "/home/u/Music/a.flac";
    }
    void redactsStreamAddresses() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(redactStreamUrls(input), expected);
    }
};

QTEST_GUILESS_MAIN(MethodChannelTest)
#include "tst_method_channel.moc"

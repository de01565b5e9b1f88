#include "core/network_profile/routing_errors.h"
#include "core/network_routing/sing_box_engine.h"
#include "routing_wait.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QJsonDocument>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace sorvane::network;

namespace {

// The stand-in library's counters, read through the same loaded copy the bridge uses.
struct EngineStats {
    int issued = 0, freed = 0, badFrees = 0, requests = 0;
};

class TestEngine {
public:
    TestEngine() : m_library(SingBoxEngine::libraryPath()) {
        m_library.load();
        m_stats = reinterpret_cast<void (*)(int*, int*, int*, int*)>(m_library.resolve("TestEngineStats"));
        m_request = reinterpret_cast<const char* (*)(int)>(m_library.resolve("TestEngineRequest"));
        m_holding = reinterpret_cast<bool (*)()>(m_library.resolve("TestEngineHolding"));
        m_release = reinterpret_cast<void (*)()>(m_library.resolve("TestEngineRelease"));
    }
    bool loaded() const { return m_stats && m_request && m_holding && m_release; }
    EngineStats stats() const {
        EngineStats s;
        m_stats(&s.issued, &s.freed, &s.badFrees, &s.requests);
        return s;
    }
    QByteArray lastRequest() const { return QByteArray(m_request(stats().requests - 1)); }
    bool holding() const { return m_holding(); }
    void release() { m_release(); }

private:
    QLibrary m_library;
    void (*m_stats)(int*, int*, int*, int*) = nullptr;
    const char* (*m_request)(int) = nullptr;
    bool (*m_holding)() = nullptr;
    void (*m_release)() = nullptr;
};

QJsonObject replying(const QByteArray& reply) { return QJsonObject{{"reply", QString::fromUtf8(reply)}}; }

// The failure text of a command, or "ok".
QString outcome(QCoro::Task<QJsonObject> task, QString* type = nullptr) {
    try {
        sorvane::test::waitOrThrow(std::move(task));
        return QStringLiteral("ok");
    } catch (const std::exception& error) {
        if (type) *type = errorTypeName(error);
        return errorText(error);
    }
}

}  // namespace

class TestSingBoxEngine : public QObject {
    Q_OBJECT
private slots:
    void init() { SingBoxEngine::setLibraryDirectory(QStringLiteral(SORVANE_TEST_ENGINE_DIR)); }

    void okReplyIsReturnedAndFreedOnce() {
        TestEngine engine;
        QVERIFY(engine.loaded());
        const EngineStats before = engine.stats();
        const QJsonObject reply = QCoro::waitFor(
            SingBoxEngine::command("check", QJsonObject{{"reply", R"({"ok":true,"version":"1.2"})"}}, "xray"));
        QCOMPARE(reply.value("version").toString(), QStringLiteral("1.2"));
        QCOMPARE(engine.lastRequest(),
                 QByteArray("{\"action\":\"check\",\"engine\":\"xray\",\"config\":"
                            "{\"reply\":\"{\\\"ok\\\":true,\\\"version\\\":\\\"1.2\\\"}\"}}"));
        const EngineStats after = engine.stats();
        QCOMPARE(after.issued - before.issued, 1);
        QCOMPARE(after.freed - before.freed, 1);
        QCOMPARE(after.badFrees, 0);
    }

    void stopRequestHasNoConfig() {
        TestEngine engine;
        QCOMPARE(outcome(SingBoxEngine::command("stop")), QStringLiteral("ok"));
        QCOMPARE(engine.lastRequest(), QByteArray(R"({"action":"stop","engine":"singbox","config":null})"));
    }

    void refusedRepliesFail_data() {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("freedReplies");
        QTest::newRow("error text") << replying(R"({"ok":false,"error":"outbound proxy: unknown type"})")
                                    << "Bad state: outbound proxy: unknown type" << "StateError" << 1;
        QTest::newRow("no error text") << replying(R"({"ok":false})") << "Bad state: Ошибка встроенного движка"
                                       << "StateError" << 1;
        QTest::newRow("ok as text") << replying(R"({"ok":"true"})") << "Bad state: Ошибка встроенного движка"
                                    << "StateError" << 1;
        QTest::newRow("ok missing") << replying(R"({"started":true})") << "Bad state: Ошибка встроенного движка"
                                    << "StateError" << 1;
        QTest::newRow("null reply") << QJsonObject{{"reply", QJsonValue::Null}} << "Bad state: Движок не вернул ответ"
                                    << "StateError" << 0;
        QTest::newRow("reply not json") << replying("engine crashed") << "" << "FormatError" << 1;
        QTest::newRow("reply a list") << replying("[1]") << "" << "FormatError" << 1;
    }
    void refusedRepliesFail() {
        QFETCH(QJsonObject, config);
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(int, freedReplies);
        TestEngine engine;
        const EngineStats before = engine.stats();
        QString actualType;
        const QString actual = outcome(SingBoxEngine::command("start", config), &actualType);
        QCOMPARE(actualType, type);
        if (!text.isEmpty()) QCOMPARE(actual, text);
        else QVERIFY2(actual.startsWith("FormatException: "), qPrintable(actual));
        const EngineStats after = engine.stats();
        QCOMPARE(after.issued - before.issued, freedReplies);
        QCOMPARE(after.freed - before.freed, freedReplies);
        QCOMPARE(after.badFrees, 0);
    }

    void missingOrBrokenLibraryFails() {
        QTemporaryDir empty;
        SingBoxEngine::setLibraryDirectory(empty.path());
        QString type;
        QCOMPARE(outcome(SingBoxEngine::command("check", QJsonObject{}), &type),
                 QStringLiteral("Bad state: Встроенный движок отсутствует в сборке: libsorvane-singbox.so"));
        QCOMPARE(type, QStringLiteral("StateError"));

        QFile broken(QDir(empty.path()).filePath(SingBoxEngine::kLibraryFile));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a shared library");
        broken.close();
        const QString text = outcome(SingBoxEngine::command("check", QJsonObject{}), &type);
        QCOMPARE(type, QStringLiteral("PlatformError"));
        QVERIFY2(!text.isEmpty() && text != "ok", qPrintable(text));
    }

    // A second command waits for the first inside the library; the UI thread goes on meanwhile.
    void commandsReachTheLibraryOneAtATime() {
        TestEngine engine;
        const int before = engine.stats().requests;
        QCoro::Task<QJsonObject> held = SingBoxEngine::command("check", QJsonObject{{"hold", true}});
        QTRY_VERIFY(engine.holding());
        QCoro::Task<QJsonObject> second = SingBoxEngine::command("start", QJsonObject{});
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        QTRY_VERIFY(ticks >= 5);
        QCOMPARE(engine.stats().requests - before, 1);
        engine.release();
        QCOMPARE(outcome(std::move(held)), QStringLiteral("ok"));
        QCOMPARE(outcome(std::move(second)), QStringLiteral("ok"));
        QCOMPARE(engine.stats().requests - before, 2);
        QVERIFY(engine.lastRequest().startsWith(R"({"action":"start")"));
    }
};

QTEST_GUILESS_MAIN(TestSingBoxEngine)
#include "tst_sing_box_engine.moc"

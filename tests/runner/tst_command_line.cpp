/*
 * Checks how raw argument bytes become Qt strings. A table feeds single conversions, and a second
 * test passes whole argument vectors through the list builder. Both expect bytes that are not
 * valid UTF-8 to give an empty string, not a partly decoded one.
 */
#include "command_line.h"

#include <QTest>

using namespace sorvane::runner;

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void argumentText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << QByteArray("--flag") << QStringLiteral("--flag");
        QTest::newRow("cyrillic") << QByteArray("Кино") << QStringLiteral("Кино");
        QTest::newRow("emoji, a surrogate pair") << QByteArray("\xF0\x9F\x8E\xB5") << QStringLiteral("\U0001F3B5");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("invalid byte") << QByteArray("abc\xFF") << QString();
        // These bytes would decode to U+D800, half of a surrogate pair, which UTF-8 does not allow
        // on its own.
        QTest::newRow("encoded lone surrogate") << QByteArray("\xED\xA0\x80") << QString();
        QTest::newRow("truncated sequence") << QByteArray("\xD0") << QString();
        QTest::newRow("at the limit") << QByteArray(32767, 'a') << QString(32767, QLatin1Char('a'));
        // The limit is 32767 UTF-16 units: of 40000 letters the first 32767 stay.
        QTest::newRow("over the limit is cut") << QByteArray(40000, 'b') << QString(32767, QLatin1Char('b'));
        // 32766 units and a pair: the cut falls between the pair's halves.
        QTest::newRow("cut splits a pair") << QByteArray(32766, 'c') + QByteArray("\xF0\x9F\x8E\xB5") << QString();
    }
    void argumentText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(sorvane::runner::argumentText(bytes), expected);
    }

    void programPathIsSkippedAndPositionsKept() {
        const char* argv[] = {"/usr/bin/sorvane", "one", "bad\xC3", "three"};
        // "bad\xC3" ends in a lead byte with no continuation, so it becomes "" but keeps its slot,
        // and "three" stays at index 2.
        QCOMPARE(commandLineArguments(4, argv), (QStringList{"one", "", "three"}));
        const char* only[] = {"/usr/bin/sorvane"};
        QVERIFY(commandLineArguments(1, only).isEmpty());
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"

// The lyrics document and its JSON, the track query's key, and the provider contract.
#include "core/lyrics/models/lyrics_document.h"
#include "core/lyrics/models/track_query.h"
#include "core/lyrics_service/providers/lyrics_provider.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

using namespace sorvane;

// Builds lyrics documents, queries and a scripted provider by hand and checks the text, JSON, keys
// and order that come out of them. JSON is tried both ways: what is written must read back equal,
// loose input falls to defaults or is cut, and wrongly typed input throws LyricsFormatError. Table
// tests keep their rows in a function ending in _data, which QTest feeds to the test of the same
// name; the types declared here can then be columns. The provider test runs coroutines, which
// runTask() turns into plain results.
Q_DECLARE_METATYPE(sorvane::TrackQuery)
Q_DECLARE_METATYPE(sorvane::ParsedLyrics)
Q_DECLARE_METATYPE(sorvane::Syllable)

namespace {

Syllable syl(const QString& text, bool joins = false) {
    return Syllable{.text = text, .start = 0, .end = 0, .joinsNext = joins};
}

// Text that does not parse gives an empty object, so a typo in a row shows up as a wrong result
// and not as a parse error.
QJsonObject parseObject(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// QCoro tasks are move-only, and waitFor runs a nested event loop, so timers inside the task can
// fire. Pass tasks that end without throwing.
template <typename T>
T runTask(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// A provider as the lookup sees one: answers after a wait, or refuses with the rate-limit signal.
class ScriptedProvider : public LyricsProvider {
public:
    explicit ScriptedProvider(bool rateLimited) : m_rateLimited(rateLimited) {}
    QString name() const override { return QStringLiteral("spicy"); }
    // Taken by value so that the coroutine frame owns the query; a reference could dangle once the
    // caller moved on during the wait.
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override {
        QTimer timer;
        timer.setSingleShot(true);
        // The wait makes the task suspend for real, so the answer or refusal arrives after fetch()
        // has returned to its caller.
        timer.start(5);
        co_await timer;
        if (m_rateLimited) throw LyricsRateLimitException();
        co_return ParsedLyrics{.lines = {LyricLine{.words = {Syllable{.text = query.title, .start = 0, .end = 1}},
                                                   .start = 0, .end = 1}}};
    }

private:
    bool m_rateLimited;
};

// The refusal is caught inside a coroutine, as the lookup catches it: QCoro's waitFor never returns
// from a task that throws.
QCoro::Task<bool> refusedByRateLimit(LyricsProvider& provider, TrackQuery query) {
    try {
        // An exception thrown inside fetch() comes out at this co_await, so it has to stand within
        // the try.
        co_await provider.fetch(query);
    } catch (const LyricsRateLimitException&) {
        co_return true;
    }
    co_return false;
}

}  // namespace

class TestLyricsModel : public QObject {
    Q_OBJECT
private slots:
    void lineText_data();
    void lineText();
    void timingsAndEmptiness();
    void jsonRoundTrip();
    void jsonWrittenForm();
    void jsonReading_data();
    void jsonReading();
    void jsonWrongTypes_data();
    void jsonWrongTypes();
    void cacheKey_data();
    void cacheKey();
    void providerContract();
};

// A space goes between two syllables unless the first joins the next or already ends in one, or
// the line keeps exact whitespace; the ends are trimmed either way. So "Hel" joined to "lo", then
// "world", gives "Hello world".
void TestLyricsModel::lineText_data() {
    QTest::addColumn<QList<Syllable>>("words");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("expected");
    QTest::newRow("joined syllables and a word") << QList<Syllable>{syl("Hel", true), syl("lo"), syl("world")} << false
                                                 << "Hello world";
    QTest::newRow("exact whitespace adds nothing") << QList<Syllable>{syl("Hello "), syl("world")} << true
                                                   << "Hello world";
    QTest::newRow("exact whitespace never inserts") << QList<Syllable>{syl("Hel"), syl("lo")} << true << "Hello";
    QTest::newRow("no second space after a trailing one") << QList<Syllable>{syl("one "), syl("two")} << false
                                                          << "one two";
    // Neither "a" nor the empty piece ends in a space, so each is followed by one, which makes two
    // in a row.
    QTest::newRow("empty piece still followed by a space") << QList<Syllable>{syl("a"), syl(""), syl("b")} << false
                                                           << "a  b";
    QTest::newRow("surrounding spaces trimmed") << QList<Syllable>{syl(" x ")} << false << "x";
    // QString::trimmed() would leave U+FEFF, which Qt does not count as a space, so it could not
    // do this trimming alone.
    QTest::newRow("trimmed with exact whitespace too") << QList<Syllable>{syl("\u00A0x\uFEFF")} << true << "x";
    QTest::newRow("no syllables") << QList<Syllable>{} << false << "";
}

void TestLyricsModel::lineText() {
    QFETCH(QList<Syllable>, words);
    QFETCH(bool, exact);
    QFETCH(QString, expected);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE((LyricLine{.words = words, .exactWhitespace = exact}).lineText(), expected);
}

void TestLyricsModel::timingsAndEmptiness() {
    const ParsedLyrics& empty = ParsedLyrics::empty();
    QVERIFY(empty.isEmpty());
    QVERIFY(!empty.hasValidTimings());
    QVERIFY(empty.isSynced);
    QVERIFY(!empty.wordLevel);
    QVERIFY(&empty == &ParsedLyrics::empty());

    const ParsedLyrics plain{.lines = {LyricLine{.words = {syl("a")}}, LyricLine{.words = {syl("b")}}},
                             .isSynced = false};
    QVERIFY(!plain.hasValidTimings());
    // Neither 5 to 5 nor 9 to 3 lasts any time, so the timings do not count although the numbers
    // are not zero.
    const ParsedLyrics backwards{.lines = {LyricLine{.start = 5, .end = 5}, LyricLine{.start = 9, .end = 3}}};
    QVERIFY(!backwards.hasValidTimings());
    const ParsedLyrics timed{.lines = {LyricLine{.start = 5, .end = 5}, LyricLine{.start = 9, .end = 10}}};
    QVERIFY(timed.hasValidTimings());

    QVERIFY((LyricLine{.voice = QStringLiteral("v2000")}).isSecondVoice());
    QVERIFY(!(LyricLine{.voice = QStringLiteral("v1")}).isSecondVoice());
    QVERIFY(!LyricLine{}.isSecondVoice());
}

void TestLyricsModel::jsonRoundTrip() {
    // The large time is 2^53 + 1, which a double would round to 9007199254740992, so the round
    // trip shows that times stay 64-bit integers both ways. The second line leaves the optional
    // fields unset and starts below zero.
    const ParsedLyrics doc{
        .lines = {LyricLine{.words = {Syllable{.text = "Hel", .start = 1000, .end = 1400, .joinsNext = true},
                                      Syllable{.text = "lo \"quoted\"\n\\", .start = 1400, .end = 9'007'199'254'740'993,
                                               .emphasis = true}},
                            .start = 1000,
                            .end = 9'007'199'254'740'993,
                            .translation = QStringLiteral("Привет"),
                            .transliteration = QStringLiteral("privet"),
                            .voice = QStringLiteral("v2"),
                            .backing = true,
                            .exactWhitespace = true},
                  LyricLine{.words = {Syllable{.text = "•", .start = -5, .end = 0}}, .start = -5, .interlude = true}},
        .wordLevel = true,
        .metadata = QJsonObject{{"format", "ttml"}, {"SongWriters", QJsonArray{"A", "B"}}, {"n", 1.5}},
        .isSynced = false};
    // Through the written text, as the cache stores it, and through the object form.
    QCOMPARE(ParsedLyrics::fromJson(parseObject(doc.toJsonText())), doc);
    QCOMPARE(ParsedLyrics::fromJson(doc.toJson()), doc);
    QCOMPARE(ParsedLyrics::fromJson(parseObject(ParsedLyrics::empty().toJsonText())), ParsedLyrics::empty());
}

// Pins the text byte for byte, with the extra member after the document's own. QJsonObject sorts
// its keys, so this order would be lost if the text were made by handing an object to
// QJsonDocument.
void TestLyricsModel::jsonWrittenForm() {
    const ParsedLyrics doc{.lines = {LyricLine{.words = {Syllable{.text = "a", .start = 1, .end = 2}}, .start = 1,
                                               .end = 2}}};
    // Keys in their written order; "translation" left out, "transliteration" and "voice" null.
    QCOMPARE(doc.toJsonText("cache", QJsonObject{{"version", 2}}),
             QByteArray(R"({"metadata":{},"wordLevel":false,"isSynced":true,"lines":[{"start":1,"end":2,)"
                        R"("transliteration":null,"voice":null,"backing":false,"exactWhitespace":false,)"
                        R"("interlude":false,"words":[{"text":"a","joinsNext":false,"emphasis":false,"start":1,)"
                        R"("end":2}]}],"cache":{"version":2}})"));
    const LyricLine back = LyricLine::fromJson(doc.lines.first().toJson());
    QVERIFY(!back.translation && !back.transliteration && !back.voice);
}

void TestLyricsModel::jsonReading_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<ParsedLyrics>("expected");
    QTest::newRow("defaults") << QByteArray(R"({"lines":[{}]})") << ParsedLyrics{.lines = {LyricLine{}}};
    QTest::newRow("nulls read as missing")
        << QByteArray(R"({"metadata":null,"wordLevel":null,"isSynced":null,"lines":[{"start":null,)"
                      R"("translation":null,"voice":null,"words":[{"text":null}]}]})")
        << ParsedLyrics{.lines = {LyricLine{.words = {Syllable{}}}}};
    // -2.5 gives -2, where rounding down would give -3; 0.99 and -0.99 both give 0.
    QTest::newRow("numbers cut toward zero")
        << QByteArray(R"({"lines":[{"start":1234.9,"end":-2.5,"words":[{"start":0.99,"end":-0.99}]}]})")
        << ParsedLyrics{.lines = {LyricLine{.words = {Syllable{}}, .start = 1234, .end = -2}}};
    // Two lines remain of the four entries; the object with an empty "words" list is still a line
    // and keeps its times.
    QTest::newRow("non-objects in lists skipped")
        << QByteArray(R"({"isSynced":false,"lines":[1,{"start":5,"end":9,"words":[]},"x",{"words":[null,{"text":"t"}]}]})")
        << ParsedLyrics{.lines = {LyricLine{.start = 5, .end = 9}, LyricLine{.words = {Syllable{.text = "t"}}}},
                        .isSynced = false};
    QTest::newRow("unknown keys ignored") << QByteArray(R"({"cache":{"source":"user"},"extra":[1],"lines":[]})")
                                          << ParsedLyrics{};
}

void TestLyricsModel::jsonReading() {
    QFETCH(QByteArray, json);
    QFETCH(ParsedLyrics, expected);
    QCOMPARE(ParsedLyrics::fromJson(parseObject(json)), expected);
}

// A field of the wrong type throws whether it stands in the document, a line or a syllable, while
// a missing or null one takes its default.
void TestLyricsModel::jsonWrongTypes_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("wordLevel as text") << QByteArray(R"({"wordLevel":"true"})");
    QTest::newRow("isSynced as number") << QByteArray(R"({"isSynced":1})");
    QTest::newRow("lines as object") << QByteArray(R"({"lines":{}})");
    QTest::newRow("metadata as list") << QByteArray(R"({"metadata":[]})");
    QTest::newRow("start as text") << QByteArray(R"({"lines":[{"start":"5"}]})");
    QTest::newRow("voice as number") << QByteArray(R"({"lines":[{"voice":2}]})");
    QTest::newRow("words as text") << QByteArray(R"({"lines":[{"words":"a"}]})");
    QTest::newRow("syllable text as number") << QByteArray(R"({"lines":[{"words":[{"text":5}]}]})");
    QTest::newRow("syllable emphasis as text") << QByteArray(R"({"lines":[{"words":[{"emphasis":"no"}]}]})");
    // This is a valid JSON number, but C++ defines no conversion to qint64 for a double beyond its
    // range, so it has to be refused first.
    QTest::newRow("time past 64 bits") << QByteArray(R"({"lines":[{"start":1e300}]})");
}

void TestLyricsModel::jsonWrongTypes() {
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(LyricsFormatError, ParsedLyrics::fromJson(parseObject(json)));
}

// The form is title|artist|duration|id, and the last bar stays when there is no id, so the number
// of fields does not change.
void TestLyricsModel::cacheKey_data() {
    QTest::addColumn<TrackQuery>("query");
    QTest::addColumn<QString>("key");
    QTest::newRow("trimmed and lower-cased") << TrackQuery(" Song ", "The Band", 200000) << "song|the band|200000|";
    QTest::newRow("blanks of every kind") << TrackQuery("\u00A0SONG\uFEFF", " the band\t", 200000)
                                          << "song|the band|200000|";
    QTest::newRow("spotify id wins over isrc")
        << TrackQuery("a", "b", 1, std::nullopt, QStringLiteral("sp1"), QStringLiteral("US123")) << "a|b|1|sp1";
    // "desc" does not enter the key, so two queries that differ just there share a cache entry.
    QTest::newRow("isrc alone") << TrackQuery("a", "b", 1, QStringLiteral("desc"), std::nullopt, QStringLiteral("US123"))
                                << "a|b|1|US123";
    QTest::newRow("no duration") << TrackQuery("a", "", 0) << "a||0|";
    QTest::newRow("negative duration") << TrackQuery("a", "", -1) << "a||-1|";
}

void TestLyricsModel::cacheKey() {
    QFETCH(TrackQuery, query);
    QFETCH(QString, key);
    QCOMPARE(query.cacheKey(), key);
}

void TestLyricsModel::providerContract() {
    QCOMPARE(lyricsProviderOrder(),
             QStringList({"spicy", "yandex", "musixmatch", "lrclib", "netease", "qq", "soundcloud"}));
    // Positions count from 0, so the sixth name has 5; a source that is no provider, such as
    // "user", gives -1.
    QCOMPARE(lyricsProviderPosition("qq"), 5);
    QCOMPARE(lyricsProviderPosition("user"), -1);

    // The query is the provider's own copy: the caller's goes away while the fetch waits.
    ScriptedProvider ok(false);
    auto query = std::make_unique<TrackQuery>("Song", "Band", 1000);
    // A QCoro task starts at once, so fetch() has run as far as its timer when the query is
    // destroyed on the next line.
    QCoro::Task<ParsedLyrics> pending = ok.fetch(*query);
    query.reset();
    const ParsedLyrics found = runTask(std::move(pending));
    QCOMPARE(found.lines.size(), 1);
    QCOMPARE(found.lines.first().lineText(), QStringLiteral("Song"));

    ScriptedProvider limited(true);
    QVERIFY(runTask(refusedByRateLimit(limited, TrackQuery("Song", "Band", 1000))));
    // The same helper must also answer no, or the check above would prove little.
    QVERIFY(!runTask(refusedByRateLimit(ok, TrackQuery("Song", "Band", 1000))));
}

// The timers and QCoro::waitFor need an event loop, so a QCoreApplication is made, but no GUI.
QTEST_GUILESS_MAIN(TestLyricsModel)
#include "tst_lyrics_model.moc"

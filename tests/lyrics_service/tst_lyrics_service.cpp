// The lyrics service and its provider race, with fake providers on a clock the test moves.
#include "core/lyrics/algorithms/lrc_parser.h"
#include "core/lyrics/algorithms/sounding_lines.h"
#include "core/lyrics/algorithms/user_lyrics_parser.h"
#include "core/lyrics/lyrics_cache.h"
#include "core/lyrics_service/lyrics_service.h"
#include "core/platform/settings_store.h"

#include "fake_lyrics_clock.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

using namespace sorvane;
using sorvane::test::FakeLyricsClock;

namespace {

// Empty has to stay first: a word that parseAnswer does not find in its table gives a
// value-initialised Kind, which is 0.
enum class Kind { Empty, Synced, Unsynced, WordLevel, BadTimings, RateLimit };

struct Answer {
    Kind kind = Kind::Empty;
    // Unscripted providers use this delay, so a race in which nobody has lyrics ends 50 ms after
    // its start. The end times expected by the fallback tests build on that.
    qint64 delayMs = 50;
};

// The line text starts with the provider's name, which lets a test tell whose document is shown
// apart from what the service reports as its source.
ParsedLyrics makeDocument(Kind kind, const QString& provider) {
    const auto line = [&](int n, qint64 start, qint64 end) {
        const QString text = QStringLiteral("%1 line %2").arg(provider).arg(n);
        return LyricLine{.words = {Syllable{.text = text, .start = start, .end = end}}, .start = start, .end = end};
    };
    switch (kind) {
    case Kind::Empty:
    // The fake's fetch throws for RateLimit before it gets here; the case keeps the switch
    // complete.
    case Kind::RateLimit: return ParsedLyrics::empty();
    case Kind::Synced: return ParsedLyrics{.lines = {line(1, 1000, 3000), line(2, 3000, 5000)}, .isSynced = true};
    // Differs from Synced by the flag alone, with one syllable per line in both, so a preference
    // for word-level answers has to come from the flag.
    case Kind::WordLevel:
        return ParsedLyrics{.lines = {line(1, 1000, 3000), line(2, 3000, 5000)}, .wordLevel = true, .isSynced = true};
    case Kind::Unsynced: return ParsedLyrics{.lines = {line(1, 0, 0), line(2, 0, 0)}, .isSynced = false};
    // Marked as synced, yet neither line can sound: the first has no length (4000 to 4000) and the
    // second ends before it starts (6000 to 5000).
    case Kind::BadTimings: return ParsedLyrics{.lines = {line(1, 4000, 4000), line(2, 6000, 5000)}, .isSynced = true};
    }
    return ParsedLyrics::empty();
}

// Answers by the query's title after its delay on the fake clock.
class FakeProvider final : public LyricsProvider {
public:
    // The clock is kept by reference and has to outlive the provider's running requests, not just
    // the provider.
    FakeProvider(QString name, LyricsClock& clock) : m_name(std::move(name)), m_clock(clock) {}
    QString name() const override { return m_name; }
    // The title is recorded and the answer picked before the wait, so rescripting a provider does
    // not alter a request already under way. Name and clock are taken into locals so that nothing
    // after the wait reads the provider itself, which may be gone when the coroutine resumes.
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override {
        asked.append(query.title);
        const Answer answer = byTitle.value(query.title, otherwise);
        const QString name = m_name;
        LyricsClock& clock = m_clock;
        co_await sleepFor(clock, answer.delayMs);
        // Thrown after the delay, so the refusal reaches the service at the scripted moment, as an
        // answer would.
        if (answer.kind == Kind::RateLimit) throw LyricsRateLimitException();
        co_return makeDocument(answer.kind, name);
    }

    // A title listed here takes precedence over the general answer below. This is how one provider
    // can answer the main reading and the fallback reading differently.
    QHash<QString, Answer> byTitle;
    Answer otherwise;
    // Titles in the order of the requests, one entry per fetch, so its size counts how often the
    // provider was asked.
    QStringList asked;

private:
    QString m_name;
    LyricsClock& m_clock;
};

// Test tracks differ in id, title, artist and source; the last argument is the same for all of
// them.
Track track(const QString& id, const QString& title, const QString& artist, TrackSource source = TrackSource::soundCloud) {
    return Track(id, Track::withoutPrefix(id), source, title, artist, 200000);
}

// "lrclib=synced@300 spicy=ratelimit@100"
Answer parseAnswer(const QString& text) {
    // Splits at "@": "synced@300" gives a synced answer after 300 ms, and "bad" without a delay
    // gives bad timings after 50 ms.
    static const QHash<QString, Kind> kinds{{"empty", Kind::Empty},         {"synced", Kind::Synced},
                                            {"unsynced", Kind::Unsynced},   {"word", Kind::WordLevel},
                                            {"bad", Kind::BadTimings},      {"ratelimit", Kind::RateLimit}};
    const QStringList parts = text.split(QLatin1Char('@'));
    return Answer{kinds.value(parts.value(0)), parts.value(1, QStringLiteral("50")).toLongLong()};
}

}  // namespace

// Fixture for tests that run on a clock they move themselves: nothing is answered until advanceBy
// is called, so times can be compared exactly. The clock and the providers are declared before the
// service, which uses both, and so are destroyed after it.
class TestLyricsService : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<FakeLyricsClock> m_clock;
    // Shared with the service, so a test can rescript a provider or read its requests after the
    // service was built.
    std::map<QString, std::shared_ptr<FakeProvider>> m_providers;
    std::unique_ptr<LyricsService> m_service;
    // Fake time at which the current lookup was started; m_endMs is measured from it.
    qint64 m_startMs = 0;
    // Duration of the lookup in fake milliseconds, or -1 while its end has not been seen.
    qint64 m_endMs = -1;

    FakeProvider& provider(const char* name) { return *m_providers.at(QString::fromLatin1(name)); }
    LyricsService& service() { return *m_service; }

    // Also called in the middle of a test to imitate a restart. New fakes then replace the old
    // ones in the map, without their scripts and request lists.
    void makeService() {
        LyricsService::Providers list;
        for (const QString& name : lyricsProviderOrder()) {
            auto fake = std::make_shared<FakeProvider>(name, *m_clock);
            m_providers[name] = fake;
            list.push_back(fake);
        }
        m_service = std::make_unique<LyricsService>(std::move(list), *m_clock);
        // Keeps the first notification that finds the service idle: once m_endMs is set, later
        // ones are ignored. The clock must have moved past the start, so a lookup that ends within
        // the call to start leaves -1.
        connect(m_service.get(), &LyricsService::changed, this, [this] {
            if (m_endMs < 0 && !m_service->isLoading() && m_clock->nowMs() > m_startMs) m_endMs = m_clock->nowMs() - m_startMs;
        });
    }
    // Sets the general answer, which holds for whatever title is asked, the fallback reading
    // included. Providers not named keep the empty answer after 50 ms.
    void script(const QString& text) {
        for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList pair = item.split(QLatin1Char('='));
            m_providers.at(pair[0])->otherwise = parseAnswer(pair[1]);
        }
    }
    // The marks are set before updateTrack, because the service can notify from inside that call
    // and the handler reads them.
    void start(const Track& t) {
        m_startMs = m_clock->nowMs();
        m_endMs = -1;
        service().updateTrack(t);
    }
    // The key of the main reading, under which the lyrics of a finished lookup are expected.
    static QString keyOf(const Track& t) { return LyricsService::buildQueries(t).main.cacheKey(); }

private Q_SLOTS:
    // Runs before each data row too. The race rows reuse one song, so without a fresh cache the
    // lyrics stored by one row would answer the next without a race.
    void init() {
        m_home = std::make_unique<test::TempHome>();
        LyricsCache::resetForTests();
        QCoro::waitFor(LyricsCache::init());
        m_clock = std::make_unique<FakeLyricsClock>();
        makeService();
    }
    void cleanup() {
        // Wakes the requests still asleep, the longest scripted delay being 5000 ms, while the
        // clock they refer to exists. The service then goes before the providers and the clock it
        // uses.
        m_clock->advanceBy(100000);
        m_service.reset();
        m_providers.clear();
        m_clock.reset();
        LyricsCache::resetForTests();
        m_home.reset();
    }

    // Which answer the race takes and when the lookup ends. Providers not named answer nothing
    // after 50 ms.
    void raceChoosesAnswer_data() {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("source");
        // Fake time from the start to the end of the lookup. It tells a race that stopped at an
        // answer from one that waited for the rest.
        QTest::addColumn<qint64>("endMs");
        // Ends at 300 without waiting for spicy at 1000. The unnamed providers' empty answers at
        // 50 do not end it.
        QTest::newRow("trusted synced answer wins at once") << "" << "lrclib=synced@300 spicy=synced@1000" << "lrclib" << 300LL;
        // The word-level answer is there at 100 but does not stop the race; the line-level one
        // from yandex at 200 does, and it wins although the other has finer timing.
        QTest::newRow("yandex synced wins at once") << "" << "yandex=synced@200 musixmatch=word@100" << "yandex" << 200LL;
        // Neither answer ends the race early, so it lasts until 800, and only then is the better
        // one from 500 taken.
        QTest::newRow("word-level over line-level after the last answer")
            << "" << "musixmatch=word@500 netease=synced@800" << "musixmatch" << 800LL;
        // The winner is known from 100, but the end is at 400, when the last provider, qq, has
        // answered with nothing.
        QTest::newRow("unsynced spicy waits for all and still wins")
            << "" << "spicy=unsynced@100 netease=synced@200 qq=empty@400" << "spicy" << 400LL;
        // Netease alone has lyrics, yet the end moves from 100 to 900 because qq is still to
        // answer.
        QTest::newRow("untrusted synced answer does not end the race") << "" << "netease=synced@100 qq=empty@900" << "netease" << 900LL;
        // Both are line-level and synced. Netease wins though it came 100 ms later: the place in
        // the provider order counts, not the arrival.
        QTest::newRow("lower position breaks a tie") << "" << "qq=synced@100 netease=synced@200" << "netease" << 200LL;
        QTest::newRow("synced description over unsynced text")
            << "" << "yandex=unsynced@100 soundcloud=synced@200" << "soundcloud" << 200LL;
        // The bad document claims to be synced and netease stands ahead of qq in a tie, so qq can
        // win here only if the timings themselves are looked at.
        QTest::newRow("timings that never run are not chosen") << "" << "netease=bad@100 qq=synced@200" << "qq" << 200LL;
        // With no preference lrclib would end this race at 100; a preferred provider holds it open
        // until its own answer at 900.
        QTest::newRow("preferred provider ends the race with its answer")
            << "spicy" << "lrclib=synced@100 spicy=synced@900" << "spicy" << 900LL;
        // Once spicy has come back empty at 100, the preference has no more effect: the race goes
        // on to the last answer at 300, and synced beats unsynced.
        QTest::newRow("preferred provider without lines leaves the usual order")
            << "spicy" << "spicy=empty@100 lrclib=unsynced@200 netease=synced@300" << "netease" << 300LL;
        // The same kinds of answer as in the row without a preference, where qq wins. Here the
        // choice of the user outweighs the check of the timings.
        QTest::newRow("preferred provider's broken timings still win") << "netease" << "netease=bad@100 qq=synced@50" << "netease" << 100LL;
        // The other providers need 5000 ms, beyond the limit, and the unsynced answer at 100 does
        // not end the race, so the limit does.
        QTest::newRow("race is cut at 3200 ms with what came")
            << "" << "spicy=empty@5000 yandex=empty@5000 musixmatch=empty@5000 lrclib=unsynced@100 netease=empty@5000 "
                     "qq=empty@5000 soundcloud=empty@5000"
            << "lrclib" << 3200LL;
        // An empty source stands for no lyrics. The end is one limit, not two, because this song
        // has no second reading to race.
        QTest::newRow("nothing within 3200 ms")
            << "" << "spicy=empty@5000 yandex=empty@5000 musixmatch=empty@5000 lrclib=empty@5000 netease=empty@5000 "
                     "qq=empty@5000 soundcloud=empty@5000"
            << "" << 3200LL;
    }
    void raceChoosesAnswer() {
        QFETCH(QString, preference);
        QFETCH(QString, answers);
        QFETCH(QString, source);
        QFETCH(qint64, endMs);
        // Set before the lookup starts, since the race reads it. An empty column leaves the
        // service without a preference.
        if (!preference.isEmpty()) QCoro::waitFor(service().setPreferredProvider(preference));
        script(answers);
        const Track song = track(QStringLiteral("sc:1"), QStringLiteral("Song"), QStringLiteral("Band"));
        start(song);
        QVERIFY(service().isLoading());
        // Goes past the slowest scripted answer, so answers that come after the end of the race
        // also arrive and must not change the result.
        m_clock->advanceBy(10000);
        QCOMPARE(m_endMs, endMs);
        QVERIFY(!service().isLoading());
        QCOMPARE(service().sourceText(), source);
        QCOMPARE(service().hasLyrics(), !source.isEmpty());
        if (!source.isEmpty()) {
            // Checks the document as well as the label: a right source name over another
            // provider's lines would fail here.
            QVERIFY(service().lyrics()->lines.last().lineText().startsWith(source));
            // What was chosen is kept for the next time, under the provider's name.
            QCOMPARE(LyricsCache::source(keyOf(song)).value_or(QString()), source);
        }
    }

    // The main race finds nothing: only the first alternative reading is raced, and its lyrics are
    // kept under its own key and the main one.
    void fallbackRaceUsesFirstAlternativeOnly() {
        // This title is read as "Song" by "Artist". The alternatives are, in order, "Artist" by
        // "Song", then "Artist - Song" and "Song", both by "Label".
        const Track song = track(QStringLiteral("sc:7"), QStringLiteral("Artist - Song"), QStringLiteral("Label"));
        const LyricsService::Queries queries = LyricsService::buildQueries(song);
        QCOMPARE(queries.fallbacks.size(), 3);
        provider("lrclib").byTitle.insert(queries.fallbacks[0].title, Answer{Kind::Synced, 100});
        // A bait: word-level and after 10 ms, it would beat lrclib if the second alternative were
        // raced as well.
        provider("musixmatch").byTitle.insert(queries.fallbacks[1].title, Answer{Kind::WordLevel, 10});
        start(song);
        m_clock->advanceBy(10000);
        QCOMPARE(service().sourceText(), QStringLiteral("lrclib"));
        // The main race ends empty at 50, the fallback race starts at that moment, and lrclib
        // answers it 100 ms later.
        QCOMPARE(m_endMs, 150LL);
        QCOMPARE(provider("lrclib").asked, QStringList({QStringLiteral("Song"), QStringLiteral("Artist")}));
        QVERIFY(!provider("musixmatch").asked.contains(queries.fallbacks[1].title));
        QVERIFY(LyricsCache::get(queries.fallbacks[0].cacheKey()).has_value());
        QCOMPARE(LyricsCache::source(queries.main.cacheKey()).value_or(QString()), QStringLiteral("lrclib"));
    }

    void everyProviderTooSlowTriesFallbackThenGivesUp() {
        // Good lyrics, but 800 ms too late for a race of 3200 ms.
        for (auto& [name, fake] : m_providers) fake->otherwise = Answer{Kind::Synced, 4000};
        start(track(QStringLiteral("sc:8"), QStringLiteral("Artist - Song"), QStringLiteral("Label")));
        // Stops exactly at the limit: the main race is cut and the fallback race asks within the
        // same step, so the service is still loading.
        m_clock->advanceBy(3200);
        QVERIFY(service().isLoading());
        QCOMPARE(provider("spicy").asked, QStringList({QStringLiteral("Song"), QStringLiteral("Artist")}));
        m_clock->advanceBy(10000);
        // Two races of 3200 ms each. The main race's answers arrive at 4000, during the fallback
        // race, and must not be taken for its own.
        QCOMPARE(m_endMs, 6400LL);
        QVERIFY(!service().hasLyrics());
    }

    // A rate limit parks the provider for the lookups that start within 45 s; the fallback race of
    // the same lookup still asks it. A refusal after the provider's time limit parks nothing.
    void rateLimitParksProvider() {
        // The main race is refused at 100, which is also its last answer, so the fallback race
        // starts then and is refused at 200. The later refusal sets the end of the parking.
        provider("spicy").otherwise = Answer{Kind::RateLimit, 100};
        start(track(QStringLiteral("sc:9"), QStringLiteral("Artist - Song"), QStringLiteral("Label")));
        m_clock->advanceBy(1000);
        QCOMPARE(provider("spicy").asked.size(), 2);
        // Parked by the main race's refusal, and again by the fallback race's.
        QCOMPARE(service().parkedUntil(QStringLiteral("spicy")), m_startMs + 200 + LyricsService::kParkingMs);

        // Starts 1000 ms after the first lookup, well within the parking: spicy's count stays at 2
        // while lrclib is asked as usual.
        start(track(QStringLiteral("sc:10"), QStringLiteral("Other"), QStringLiteral("Band")));
        m_clock->advanceBy(1000);
        QCOMPARE(provider("spicy").asked.size(), 2);
        QCOMPARE(provider("lrclib").asked.last(), QStringLiteral("Other"));

        // The clock is now 2000 ms plus the parking time past the first start, and the parking ran
        // out 200 ms plus that time after it, so spicy is asked again.
        m_clock->advanceBy(LyricsService::kParkingMs);
        // Refuses after 4000 ms, when the race has already been cut at 3200.
        provider("spicy").otherwise = Answer{Kind::RateLimit, 4000};
        start(track(QStringLiteral("sc:11"), QStringLiteral("Third"), QStringLiteral("Band")));
        QCOMPARE(provider("spicy").asked.last(), QStringLiteral("Third"));
        // The old mark, already in the past. It must still be the same after the late refusal has
        // arrived.
        const qint64 parkedBefore = service().parkedUntil(QStringLiteral("spicy"));
        m_clock->advanceBy(10000);
        QCOMPARE(service().parkedUntil(QStringLiteral("spicy")), parkedBefore);
    }

    void everyProviderParkedMakesNoRequest() {
        for (const QString& name : lyricsProviderOrder()) service().parkProvider(name);
        start(track(QStringLiteral("sc:12"), QStringLiteral("Song"), QStringLiteral("Band")));
        // With nobody to ask, the lookup is over before start returns. The clock has not moved, so
        // m_endMs would not show it.
        QVERIFY(!service().isLoading());
        for (auto& [name, fake] : m_providers) QVERIFY2(fake->asked.isEmpty(), qPrintable(name));
    }

    // A lookup overtaken by another track, in the main race or in the fallback race, stores and shows
    // nothing; the old lyrics go the moment the track changes.
    void trackChangeDuringLookup_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("answeredTitle");
        // In the first row lrclib answers the main reading. In the second it answers "Artist", the
        // first alternative, so the main race comes back empty at 50 and the track changes during
        // the fallback race.
        QTest::newRow("main race") << "Song" << "Song";
        QTest::newRow("fallback race") << "Artist - Song" << "Artist";
    }
    void trackChangeDuringLookup() {
        QFETCH(QString, title);
        QFETCH(QString, answeredTitle);
        const Track first = track(QStringLiteral("sc:20"), title, QStringLiteral("Label"));
        const Track second = track(QStringLiteral("sc:21"), QStringLiteral("Second"), QStringLiteral("Band"));
        // Due at 1000 in the main race or 1050 in the fallback race, in both cases after the track
        // changes at 500.
        provider("lrclib").byTitle.insert(answeredTitle, Answer{Kind::Synced, 1000});
        provider("netease").byTitle.insert(QStringLiteral("Second"), Answer{Kind::Synced, 2000});
        start(first);
        m_clock->advanceBy(500);
        start(second);
        QVERIFY(service().isLoading());
        // The clock is now at 1500: the overtaken answer has arrived, and the second track's is
        // not due before 2500. Lyrics shown at this point could only be the wrong ones.
        m_clock->advanceBy(1000);
        QVERIFY(!service().hasLyrics());
        QVERIFY(!LyricsCache::get(keyOf(first)).has_value());
        // A fallback race keeps its lyrics under the alternative's key too, so checking the main
        // key alone would miss a stale store.
        for (const TrackQuery& fallback : LyricsService::buildQueries(first).fallbacks)
            QVERIFY(!LyricsCache::get(fallback.cacheKey()).has_value());
        m_clock->advanceBy(10000);
        QCOMPARE(service().sourceText(), QStringLiteral("netease"));
    }

    void trackChangeClearsShownLyrics() {
        provider("lrclib").byTitle.insert(QStringLiteral("Song"), Answer{Kind::Synced, 100});
        // A slow empty answer keeps the second lookup open through the checks that follow.
        for (auto& [name, fake] : m_providers) fake->byTitle.insert(QStringLiteral("Next"), Answer{Kind::Empty, 2000});
        start(track(QStringLiteral("sc:30"), QStringLiteral("Song"), QStringLiteral("Band")));
        m_clock->advanceBy(200);
        QVERIFY(service().hasLyrics());
        // Created after the first lyrics were shown, so it counts just the clearing: one signal,
        // not one for each thing cleared.
        QSignalSpy lyricsChanged(m_service.get(), &LyricsService::lyricsChanged);
        service().syncWithPlayer(track(QStringLiteral("sc:31"), QStringLiteral("Next"), QStringLiteral("Band")), 0);
        QVERIFY(!service().hasLyrics());
        QVERIFY(service().linesForView().isEmpty());
        QVERIFY(service().sourceText().isEmpty());
        QVERIFY(service().isLoading());
        QCOMPARE(lyricsChanged.count(), 1);
        // The same track reported again by the player, even as another record with the same reading:
        // nothing is looked up again.
        service().syncWithPlayer(track(QStringLiteral("sc:31"), QStringLiteral("Next"), QStringLiteral("Band")), 500);
        // Another id but the same title and artist, which gives the same reading.
        Track sameReading = track(QStringLiteral("sc:32"), QStringLiteral("Next"), QStringLiteral("Band"));
        QSignalSpy changed(m_service.get(), &LyricsService::changed);
        service().syncWithPlayer(sameReading, 600);
        QCOMPARE(changed.count(), 0);
        // "Next" was reported three times and asked for once.
        QCOMPARE(provider("qq").asked, QStringList({QStringLiteral("Song"), QStringLiteral("Next")}));
        // The lookup for "Next" is still open here. Losing the track ends it at once and drops the
        // query, without waiting for the answers.
        service().syncWithPlayer(std::nullopt, 0);
        QVERIFY(!service().isLoading());
        QVERIFY(!service().query().has_value());
    }

    // Looking again forgets the cached lyrics and asks the providers, keeping the shown lyrics meanwhile.
    void retryLooksAgainKeepingShownLyrics() {
        provider("lrclib").otherwise = Answer{Kind::Synced, 100};
        const Track song = track(QStringLiteral("sc:35"), QStringLiteral("Song"), QStringLiteral("Band"));
        service().syncWithPlayer(song, 0);
        m_clock->advanceBy(200);
        QVERIFY(service().hasLyrics());
        // The two providers swap roles, so a change of source to netease proves that a new race
        // ran and that its result replaced the shown lyrics.
        provider("lrclib").otherwise = Answer{Kind::Empty, 100};
        provider("netease").otherwise = Answer{Kind::Synced, 500};
        service().retry();
        QVERIFY(service().hasLyrics());
        // The loading flag stays down as long as old lyrics are shown, so it cannot be used to
        // tell that a retry is running.
        QVERIFY(!service().isLoading());
        // The cached copy goes at once, before new lyrics exist. Left in place, it would answer
        // the lookup and no provider would be asked.
        QVERIFY(!LyricsCache::get(keyOf(song)).has_value());
        m_clock->advanceBy(1000);
        QCOMPARE(service().sourceText(), QStringLiteral("netease"));
        QCOMPARE(provider("lrclib").asked.size(), 2);
        // The player still reports the same track: nothing more is asked.
        service().syncWithPlayer(song, 100);
        m_clock->advanceBy(1000);
        QCOMPARE(provider("lrclib").asked.size(), 2);
    }

    void importDuringLookupStays() {
        provider("lrclib").otherwise = Answer{Kind::Synced, 1000};
        start(track(QStringLiteral("sc:40"), QStringLiteral("Song"), QStringLiteral("Band")));
        m_clock->advanceBy(200);
        // Comes at 200 while lrclib's answer is due at 1000. That answer must find the lookup
        // given up and leave the user's lines in place.
        QVERIFY(service().importLyricsText(QStringLiteral("first sung line\nsecond sung line")));
        QCOMPARE(service().sourceText(), QStringLiteral("user"));
        m_clock->advanceBy(5000);
        QCOMPARE(service().sourceText(), QStringLiteral("user"));
        QCOMPARE(service().lyrics()->lines.first().lineText(), QStringLiteral("first sung line"));
        // A provider chosen now applies from the next lookup: the user's own lines stay.
        QCoro::waitFor(service().setPreferredProvider(QStringLiteral("lrclib")));
        // Long enough for lrclib to answer, had the new preference started a lookup for the
        // current track.
        m_clock->advanceBy(5000);
        QCOMPARE(service().sourceText(), QStringLiteral("user"));
        QCOMPARE(service().lyrics()->lines.first().lineText(), QStringLiteral("first sung line"));
        // Takes the preference back, so the lookups below run in the usual order.
        QCoro::waitFor(service().setPreferredProvider(std::nullopt));

        // Imported lyrics are final: the next time the track comes, no provider is asked.
        start(track(QStringLiteral("sc:41"), QStringLiteral("Other"), QStringLiteral("Band")));
        m_clock->advanceBy(5000);
        // Counted after the lookup for "Other" has ended, so a later difference can come only from
        // the return to the first song.
        const int asked = provider("lrclib").asked.size();
        // The stored import answers inside the call: source and loading flag are right before the
        // clock moves.
        start(track(QStringLiteral("sc:40"), QStringLiteral("Song"), QStringLiteral("Band")));
        QCOMPARE(service().sourceText(), QStringLiteral("user"));
        QVERIFY(!service().isLoading());
        QCOMPARE(provider("lrclib").asked.size(), asked);
    }

    // A picked file of the largest size, made of a bad time tag and then short timed lines: the
    // import keeps the good lines, within the document's bound, and the service goes on.
    void hostileImportIsBounded() {
        start(track(QStringLiteral("sc:42"), QStringLiteral("Song"), QStringLiteral("Band")));
        // The minutes exceed the range of a 64-bit integer. The filler lines added next are 7
        // ASCII characters each, so characters and bytes count the same, and the loop stops before
        // the size limit is passed.
        QString text = QStringLiteral("[99999999999999999999:00]bad\n");
        while (text.size() + 7 <= UserLyricsParser::kMaxImportFileBytes) text += QStringLiteral("[0:1]x\n");
        QVERIFY(service().importLyricsText(text));
        QCOMPARE(service().sourceText(), QStringLiteral("user"));
        QVERIFY(service().errorText().isEmpty());
        // The first line being "x" shows that the line with the bad tag was dropped, not kept with
        // some made-up time.
        QCOMPARE(service().lyrics()->lines.first().lineText(), QStringLiteral("x"));
        QVERIFY(service().lyrics()->lines.size() <= LrcParser::kMaxLines);
    }

    void importWithoutTrackFails() {
        // A new service has no track, so there is nothing to attach the text to: the call returns
        // false and leaves a message for the user.
        QVERIFY(!service().importLyricsText(QStringLiteral("a line")));
        QCOMPARE(service().errorText(), QString::fromUtf8("Сначала выберите трек"));
        QVERIFY(!service().hasLyrics());
    }

    // The rows refer to two lines of two words: 1000 to 3000 with the second word from 2000, and
    // 5000 to 7000 with the second word from 6000. An index of -1 means none.
    void positionPicksLineAndWord_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("word");
        QTest::newRow("before the first line") << 500LL << 0LL << -1 << -1;
        QTest::newRow("second word of the first line") << 2500LL << 0LL << 0 << 1;
        // 4000 lies between the lines: the view stays on the last thing sung instead of falling
        // back to no line.
        QTest::newRow("gap keeps the line and its last word") << 4000LL << 0LL << 0 << 1;
        QTest::newRow("first word of the second line") << 5500LL << 0LL << 1 << 0;
        QTest::newRow("past the end keeps the last line") << 9000LL << 0LL << 1 << 1;
        QTest::newRow("offset moves the lookup") << 4000LL << 1500LL << 1 << 0;
    }
    void positionPicksLineAndWord() {
        QFETCH(qint64, position);
        QFETCH(qint64, offset);
        QFETCH(int, line);
        QFETCH(int, word);
        const Track song = track(QStringLiteral("sc:50"), QStringLiteral("Song"), QStringLiteral("Band"));
        // Two words that meet at b, with no pause between them.
        const auto words = [](qint64 a, qint64 b, qint64 c) {
            return QList<Syllable>{Syllable{.text = "x", .start = a, .end = b}, Syllable{.text = "y", .start = b, .end = c}};
        };
        // Placed in the cache as the user's own lyrics, so the service shows it on the sync itself
        // and no race has to be played through.
        LyricsCache::put(keyOf(song),
                         ParsedLyrics{.lines = {LyricLine{.words = words(1000, 2000, 3000), .start = 1000, .end = 3000},
                                                LyricLine{.words = words(5000, 6000, 7000), .start = 5000, .end = 7000}},
                                      .wordLevel = true},
                         QStringLiteral("user"));
        // Set before the sync, so that the position given with the track is already looked up with
        // the offset.
        service().setTimeOffsetMs(offset);
        service().syncWithPlayer(song, position);
        QCOMPARE(service().currentLineIndex(), line);
        QCOMPARE(service().currentWordIndex(), word);
        QCOMPARE(service().currentLine().has_value(), line >= 0);
    }

    // The indices are the panel's followed line: in a duet the first voice, under a backing line the
    // main line, and a seek backwards takes them back.
    void indicesFollowTheSoundingLines() {
        const Track song = track(QStringLiteral("sc:51"), QStringLiteral("Song"), QStringLiteral("Band"));
        const auto sung = [](qint64 start, qint64 end, const char* text, const char* voice) {
            return LyricLine{.words = {Syllable{.text = QString::fromUtf8(text), .start = start, .end = end}},
                             .start = start,
                             .end = end,
                             .voice = QString::fromUtf8(voice)};
        };
        // Lines overlap in pairs: voice v2 starts 500 ms before v1 and both end at 3000, then the
        // backing line runs from 4000 to 6000 around the main line from 4500 to 5500.
        const ParsedLyrics duet{.lines = {sung(1000, 3000, "second", "v2"), sung(1500, 3000, "first", "v1"),
                                          sung(4000, 6000, "(ooh)", "v1"), sung(4500, 5500, "main", "v1")}};
        LyricsCache::put(keyOf(song), duet, QStringLiteral("user"));
        service().syncWithPlayer(song, 0);
        QVERIFY(service().hasLyrics());
        // A reference into the service's own document, good for the loop because moving the
        // position does not replace the lyrics.
        const ParsedLyrics& shown = *service().lyrics();
        // At 1200 v2 sounds alone (0), at 2000 v1 has joined and is followed (1), and 3500 is a
        // gap that keeps it. At 4200 there is just the backing line (2), at 5000 the main line
        // takes over (3). The last two steps jump back.
        const QList<std::pair<qint64, int>> walk = {{500, -1}, {1200, 0}, {2000, 1}, {3500, 1},
                                                    {4200, 2}, {5000, 3}, {2000, 1}, {800, -1}};
        for (const auto& [position, followed] : walk) {
            service().updatePosition(position);
            QCOMPARE(service().currentLineIndex(), followed);
            // Works the answer out from the position alone. The service must agree with it after a
            // seek backwards too, so nothing of the earlier positions may linger.
            const SoundingLines sounding = soundingLines(shown, position);
            QCOMPARE(service().currentLineIndex(), sounding.followed);
            QCOMPARE(service().currentWordIndex(), sounding.word);
        }
    }

    void candidatesOfTrack_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QStringList>("fallbacks");
        // The title holds both names, so the uploader is left out of the main reading. The
        // alternatives go from swapped names to the untouched title and last to the song under the
        // uploader.
        QTest::newRow("uploaded 'Artist - Song'")
            << "Artist - Song" << "Label" << int(TrackSource::soundCloud) << "Song|Artist"
            << QStringList{"Artist|Song", "Artist - Song|Label", "Song|Label"};
        // Both readings print alike; they differ in the Spotify id, which the main one carries and
        // the fallback does not.
        QTest::newRow("featuring in the title") << "Song (feat. X)" << "Band" << int(TrackSource::spotify) << "Song|Band"
                                                << QStringList{"Song|Band"};
        // Stripping the decoration would leave no title, so it is kept whole. The missing artist
        // leaves the bar at the end, and there is no other reading to try.
        QTest::newRow("only a decoration") << "(Official Video)" << "" << int(TrackSource::soundCloud) << "(Official Video)|"
                                           << QStringList{};
        // The main reading loses both number and tag. The fallback keeps the number, in case it
        // belongs to the name, but not the tag.
        QTest::newRow("track number and remix tag") << "03. Song [Remix]" << "Band" << int(TrackSource::soundCloud) << "Song|Band"
                                                    << QStringList{"03. Song|Band"};
    }
    void candidatesOfTrack() {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(int, source);
        QFETCH(QString, main);
        QFETCH(QStringList, fallbacks);
        const LyricsService::Queries queries =
            LyricsService::buildQueries(track(QStringLiteral("x:1"), title, artist, TrackSource(source)));
        QCOMPARE(queries.main.title + QLatin1Char('|') + queries.main.artist, main);
        QStringList got;
        for (const TrackQuery& q : queries.fallbacks) {
            got.append(q.title + QLatin1Char('|') + q.artist);
            QVERIFY(!q.spotifyId.has_value());
        }
        QCOMPARE(got, fallbacks);
        QCOMPARE(queries.main.spotifyId.has_value(), TrackSource(source) == TrackSource::spotify);
        // An alternative with the main key would repeat the lookup that has just failed.
        for (const TrackQuery& q : queries.fallbacks) QVERIFY(q.cacheKey() != queries.main.cacheKey());
    }

    // What a view binds to: the shown lines, the loading flag, the source, the current line and the
    // import error, each following the service.
    void viewsBindFromQml() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
            QtObject {
                required property QtObject service
                readonly property bool has: service.hasLyrics
                readonly property bool loading: service.isLoading
                readonly property string source: service.source
                readonly property int count: service.lines.length
                readonly property string lastText: count > 0 ? service.lines[count - 1].text : ""
                readonly property int line: service.currentLineIndex
                readonly property string error: service.error
            })",
                          QUrl(QStringLiteral("qrc:/LyricsBinding.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The service is a required property, so it has to be given at creation; setting it
        // afterwards would be too late.
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{"service", QVariant::fromValue<QObject*>(m_service.get())}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QVERIFY(!view->property("has").toBool());
        // No track yet, so the import fails, and its message has to reach the view through the
        // binding.
        QVERIFY(!service().importLyricsText(QStringLiteral("words")));
        QCOMPARE(view->property("error").toString(), QString::fromUtf8("Сначала выберите трек"));

        provider("lrclib").otherwise = Answer{Kind::Synced, 100};
        const Track song = track(QStringLiteral("sc:60"), QStringLiteral("Song"), QStringLiteral("Band"));
        service().syncWithPlayer(song, 0);
        QVERIFY(view->property("loading").toBool());
        // The message belonged to the state without a track and goes when a track arrives.
        QVERIFY(view->property("error").toString().isEmpty());
        m_clock->advanceBy(200);
        QVERIFY(!view->property("loading").toBool());
        QVERIFY(view->property("has").toBool());
        QCOMPARE(view->property("source").toString(), QStringLiteral("lrclib"));
        QCOMPARE(view->property("count").toInt(), 2);
        QCOMPARE(view->property("lastText").toString(), QStringLiteral("lrclib line 2"));
        // The same track again with a new position: 3500 falls into the second line, 3000 to 5000,
        // and no new lookup is started.
        service().syncWithPlayer(song, 3500);
        QCOMPARE(view->property("line").toInt(), 1);
    }

    void preferenceIsStoredAndReadBack() {
        QSignalSpy changed(m_service.get(), &LyricsService::changed);
        // "auto" means no preference, which is already the case, so there is nothing to announce.
        QCoro::waitFor(service().setPreferredProvider(QStringLiteral("auto")));
        QCOMPARE(changed.count(), 0);
        QCoro::waitFor(service().setPreferredProvider(QStringLiteral("spicy")));
        QCOMPARE(SettingsStore::instance().getString(QLatin1String(LyricsService::kPreferredProviderKey)).value_or(QString()),
                 QStringLiteral("spicy"));
        // The stored setting is all that carries over to the second service; the spy above belongs
        // to the first one and is not read again.
        m_service.reset();
        makeService();
        // The new service does not have the preference ready on return from its constructor, hence
        // the wait.
        QTRY_COMPARE(service().preferredProviderText(), QStringLiteral("spicy"));
        // Clearing removes the key altogether, so no empty value is left to be read back as a
        // provider's name.
        QCoro::waitFor(service().setPreferredProvider(std::nullopt));
        QVERIFY(!SettingsStore::instance().contains(QLatin1String(LyricsService::kPreferredProviderKey)));
    }
};

QTEST_MAIN(TestLyricsService)
#include "tst_lyrics_service.moc"

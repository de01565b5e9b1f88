// The fallback scorer on the title shapes music, lyric, fan and archive channels publish: each table is
// one rule, each row a wanted track, the candidates a search returned and the one that should play.
#include "core/resolver/audio_fallback_resolver.h"
#include "core/resolver/romanizer.h"

#include <QCryptographicHash>
#include <QTest>

using namespace sorvane;

namespace {

// The id is the first 12 hex digits of an MD5 over artist and title, so the same pair gets the
// same id in any run. The duration is not part of it: two lengths of one song share an id.
Track wanted(const QString& title, const QString& artist, qint64 durationMs) {
    const QString id = QString::fromLatin1(QCryptographicHash::hash((artist + title).toUtf8(), QCryptographicHash::Md5).toHex().left(12));
    return Track(QStringLiteral("sp:") + id, id, TrackSource::spotify, title, artist, durationMs);
}

// The counter runs on through the whole program, which keeps candidate ids unique across rows and
// tables; their values depend on the order of calls, so no row should rely on one. The uploader
// goes into the artist field, where the scorer has to take it as a hint and not as a fact.
Track found(const QString& title, const QString& uploader, qint64 durationMs) {
    static int next = 0;
    const QString id = QString::number(++next);
    return Track(QStringLiteral("youtube:s") + id, QStringLiteral("s") + id, TrackSource::youtube, title, uploader, durationMs);
}

// The index the resolver would play (accepted, best first), or -1; `why` tells each candidate's score.
int pick(const Track& track, const QList<Track>& candidates, QString& why) {
    // -1 stands for "nothing accepted yet" and is also the result when that stays so. While it
    // holds, bestMatch is only a default value and must not be compared.
    int best = -1;
    FallbackMatch bestMatch;
    QStringList lines;
    for (int i = 0; i < candidates.size(); ++i) {
        const FallbackMatch m = FallbackScorer::score(track, candidates[i]);
        // A line has the form "0: 0.93 t1.00 a0.80 ok" followed by the penalties joined with
        // commas. Refused candidates are listed too, so a failed row shows what spoke against each
        // one.
        lines << QStringLiteral("%1: %2 t%3 a%4 %5 %6")
                     .arg(i)
                     .arg(m.score, 0, 'f', 2)
                     .arg(m.titleScore, 0, 'f', 2)
                     .arg(m.artistScore, 0, 'f', 2)
                     .arg(m.accepted ? "ok" : "no", m.penalties.join(QLatin1Char(',')));
        // Acceptance is tested before better(), so a refused candidate cannot win by a high score.
        // An earlier candidate keeps its place unless better() puts the later one above it.
        if (m.accepted && (best < 0 || FallbackScorer::better(m, bestMatch))) {
            best = i;
            bestMatch = m;
        }
    }
    why = lines.join(QStringLiteral(" | "));
    return best;
}

// Call this first in a data function whose test ends in check(): the names and types here must
// agree with the QFETCH lines there. expected is an index into candidates, or -1 when all of them
// must be refused.
void columns() {
    QTest::addColumn<Track>("track");
    QTest::addColumn<QList<Track>>("candidates");
    QTest::addColumn<int>("expected");
}

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. check() stands
// outside the slots section, so it is not taken for a test of its own.
class FallbackScorerTest : public QObject {
    Q_OBJECT

private:
    // QVERIFY2 returns from this function alone, not from the slot that called it. That is
    // harmless while the slots do nothing after check(); code added behind the call would still
    // run after a failure.
    void check() {
        QFETCH(Track, track);
        QFETCH(QList<Track>, candidates);
        QFETCH(int, expected);
        QString why;
        const int got = pick(track, candidates, why);
        QVERIFY2(got == expected, qPrintable(QStringLiteral("picked %1: %2").arg(got).arg(why)));
    }

private Q_SLOTS:
    // Lyric, fan, label and archive channels name the artist in the title, not in the uploader.
    void artistInTitle_data() {
        columns();
        // Lengths are in milliseconds. The candidates for this track are 0.5 to 2 s off, so the
        // names decide these rows and not the length.
        const Track hello = wanted("Hello", "Adele", 295000);
        QTest::newRow("title | artist (lyrics)") << hello << QList<Track>{found("Hello | Adele (Lyrics)", "Lyric Vibes", 296000)} << 0;
        QTest::newRow("title - artist") << hello << QList<Track>{found("Hello - Adele", "7clouds", 295500)} << 0;
        QTest::newRow("ARTIST — TITLE in capitals")
            << hello << QList<Track>{found("ADELE — HELLO", "Pop Hits Archive", 297000)} << 0;
        // Three parts between dashes: the last is a note about the recording and must not be read
        // as the title or the artist.
        QTest::newRow("artist - title - remaster note")
            << wanted("Angel", "Massive Attack", 379500)
            << QList<Track>{found("Massive Attack - Angel - Remastered 2006", "TripHopVault", 380000)} << 0;
        // Title and length fit, but the part after the bar names someone else. With a single
        // candidate the answer is still -1: playing nothing is preferred to playing the wrong
        // song.
        QTest::newRow("another artist named in the title")
            << hello << QList<Track>{found("Hello | Lionel Richie (Lyrics)", "Lyric Vibes", 296000)} << -1;
        // The counterpart of the row above: the text after the bar is decoration and not a rival
        // artist, so the uploader is enough to confirm the match.
        QTest::newRow("right uploader, the title names only the song")
            << hello << QList<Track>{found("Hello | Lyrics", "Adele", 296000)} << 0;
        // The first candidate has the exact title but no word of the artist, and is 68 s too long
        // (250000 against 182000). The second is 0.5 s off and names the artist.
        QTest::newRow("the title's artist beats an unrelated uploader")
            << wanted("XO Tour Llif3", "Lil Uzi Vert", 182000)
            << QList<Track>{found("XO Tour Llif3", "Cover Nation", 250000),
                            found("Lil Uzi Vert - XO TOUR Llif3 (Produced By TM88)", "RapArchive", 182500)}
            << 1;
    }
    void artistInTitle() { check(); }

    // Decoration that names the same recording is dropped; named edits are compared and the duration
    // decides between a named edit and an unnamed one.
    void decorations_data() {
        columns();
        const Track astley = wanted("Never Gonna Give You Up", "Rick Astley", 213000);
        QTest::newRow("(Official Video) (4K Remaster)")
            << astley << QList<Track>{found("Rick Astley - Never Gonna Give You Up (Official Video) (4K Remaster)", "Rick Astley", 213500)}
            << 0;
        QTest::newRow("[4K UPGRADE]")
            << astley << QList<Track>{found("Never Gonna Give You Up (Official Music Video) [4K UPGRADE]", "Rick Astley", 214000)} << 0;
        const Track buyIt = wanted("Buy It", "Lil Uzi Vert", 160000);
        // The signs after the closing bracket belong to neither title nor note and must not lower
        // the match enough to refuse it.
        QTest::newRow("[Produced By X]") << buyIt << QList<Track>{found("Buy It [Produced By Zaytoven] $$$$", "Lil Uzi Vert", 160177)} << 0;
        QTest::newRow("(prod. X)") << buyIt << QList<Track>{found("Lil Uzi Vert - Buy It (prod. Zaytoven)", "Uzi Uploads", 160100)} << 0;
        QTest::newRow("(… FREE DL)")
            << wanted("Da Da Dub", "YOGIC", 180000) << QList<Track>{found("DA DA DUB (UK GARAGE FREE DL)", "YOGIC", 180546)} << 0;
        const Track strobe = wanted("Strobe", "deadmau5", 637000);
        // An original mix counts as the plain recording. It is 0.5 s off, while the radio edit is
        // 424 s short (213000 against 637000).
        QTest::newRow("(Original Mix) against a radio edit, unnamed wanted")
            << strobe << QList<Track>{found("deadmau5 - Strobe (Radio Edit)", "mau5trap", 213000), found("Strobe (Original Mix)", "deadmau5", 637500)}
            << 1;
        QTest::newRow("radio edit wanted, original mix refused")
            << wanted("Strobe - Radio Edit", "deadmau5", 213000)
            << QList<Track>{found("deadmau5 - Strobe (Original Mix)", "mau5trap", 637000), found("deadmau5 - Strobe (Radio Edit)", "mau5trap", 214000)}
            << 1;
        // The candidate names no edit, so nothing contradicts the wanted one, and a length 0.5 s
        // off settles it.
        QTest::newRow("radio edit wanted, an unnamed upload of its length")
            << wanted("Strobe - Radio Edit", "deadmau5", 213000) << QList<Track>{found("Strobe", "deadmau5", 213500)} << 0;
        // Here the name outweighs the length: the extended mix matches to the millisecond but
        // names a different edit, while the plain upload is 4 s longer and contradicts nothing.
        QTest::newRow("radio edit wanted, an extended mix of the same length loses to the plain one")
            << wanted("Levels - Radio Edit", "Avicii", 199000)
            << QList<Track>{found("Avicii - Levels (Extended Mix)", "Avicii", 199000), found("Levels", "Avicii", 203000)} << 1;
        QTest::newRow("(full version) over TV size")
            << wanted("Gurenge", "LiSA", 239000)
            << QList<Track>{found("LiSA 『紅蓮華』 TV size", "Anime Openings", 89000), found("LiSA - Gurenge (full version)", "Anime Lyrics", 240000)}
            << 1;
        // The edit stands in round brackets on one side and in square ones on the other; both have
        // to be read as the same version.
        QTest::newRow("TV size wanted")
            << wanted("Gurenge (TV Size)", "LiSA", 89000)
            << QList<Track>{found("LiSA - Gurenge (Full Version)", "Anime Lyrics", 240000), found("Gurenge [TV Size]", "LiSA", 90000)} << 1;
        QTest::newRow("| Fingerstyle Guitar by the guitarist himself")
            << wanted("Bad Guy", "Alexandr Misko", 190000)
            << QList<Track>{found("Bad Guy | Fingerstyle Guitar", "Alexandr Misko", 191000)} << 0;
        // The same suffix as in the row above, with the opposite result. There the uploader is the
        // wanted artist; here it is a third party, and neither the artist in the title nor the
        // exact length makes up for that.
        QTest::newRow("| Fingerstyle Guitar of someone else's song")
            << wanted("Bad Guy", "Billie Eilish", 194000)
            << QList<Track>{found("Billie Eilish - Bad Guy | Fingerstyle Guitar", "Strings Ville", 194000)} << -1;
    }
    void decorations() { check(); }

    // Title delimiters of other scripts.
    void delimiters_data() {
        columns();
        // Nothing but the corner bracket separates artist and title, so the bracket itself has to
        // act as the delimiter.
        QTest::newRow("artist「title」 Official Music Video")
            << wanted("夜に駆ける", "YOASOBI", 261000)
            << QList<Track>{found("YOASOBI「夜に駆ける」 Official Music Video", "Ayase / YOASOBI", 262000)} << 0;
        QTest::newRow("artist MV「title」")
            << wanted("Lemon", "米津玄師", 255000) << QList<Track>{found("米津玄師 MV「Lemon」", "Kenshi Yonezu", 256000)} << 0;
        QTest::newRow("『title』artist from an archive channel")
            << wanted("ブルーバード", "いきものがかり", 220000)
            << QList<Track>{found("『ブルーバード』いきものがかり", "Anime Songs Archive", 221000)} << 0;
        // These brackets hold a tag and not the title, unlike the corner brackets above, and the
        // title follows them directly.
        QTest::newRow("【MV】 and a full-width slash")
            << wanted("ただ君に晴れ", "ヨルシカ", 198000)
            << QList<Track>{found("【MV】ただ君に晴れ／ヨルシカ", "n-buna Channel", 199000)} << 0;
        QTest::newRow("full-width brackets")
            << wanted("Pretender", "Official髭男dism", 326000)
            << QList<Track>{found("Pretender（Official Video）", "Official髭男dism", 327000)} << 0;
        QTest::newRow("full-width bar, the artist after it")
            << wanted("Pretender", "Official髭男dism", 326000)
            << QList<Track>{found("Pretender｜Official髭男dism［歌詞付き］", "J-Lyrics", 326500)} << 0;
        // The tag sits where the video tag sat above, but it marks a cover. Title, artist and a
        // length 1 s off do not save the candidate.
        QTest::newRow("【歌ってみた】 is a cover")
            << wanted("夜に駆ける", "YOASOBI", 261000)
            << QList<Track>{found("【歌ってみた】夜に駆ける / YOASOBI", "Utaite Room", 262000)} << -1;
    }
    void delimiters() { check(); }

    // Hangul and kana compared through their romanisation; names written both ways match either part.
    void romanised_data() {
        columns();
        // Revised Romanization gives "yunha" for this artist, one letter short of the uploader's
        // spelling, so demanding equal strings would refuse the row.
        QTest::newRow("Hangul artist, Latin uploader")
            << wanted("Event Horizon", "윤하", 300000) << QList<Track>{found("Event Horizon", "YOUNHA", 301000)} << 0;
        QTest::newRow("Hangul title romanised in the title")
            << wanted("사건의 지평선", "윤하", 300000)
            << QList<Track>{found("Younha - Sageonui Jipyeongseon (Lyrics)", "Kpop Romanized", 300500)} << 0;
        QTest::newRow("name written both ways, the Latin part")
            << wanted("Event Horizon", "윤하(YOUNHA)", 300000) << QList<Track>{found("Event Horizon", "Younha Official", 299000)} << 0;
        QTest::newRow("name written both ways, the Hangul part")
            << wanted("Event Horizon", "윤하(YOUNHA)", 300000) << QList<Track>{found("윤하 - Event Horizon", "KBS Kpop", 299000)} << 0;
        // Either side of "from" may identify the act, and the title of the second candidate has
        // the short one. The first has the exact length but no trace of the artist.
        QTest::newRow("act from its band")
            << wanted("unravel", "TK from 凛として時雨", 238000)
            << QList<Track>{found("unravel", "Someone Else", 238000), found("TK - unravel (Lyrics)", "Anime Lyrics", 239000)} << 1;
        QTest::newRow("katakana artist, Latin uploader")
            << wanted("ただ君に晴れ", "ヨルシカ", 198000) << QList<Track>{found("ただ君に晴れ", "Yorushika", 198500)} << 0;
        // The romanizer turns this name into "kyaripamyupamyu"; the uploader has spaces and a y
        // for the i. Both differences have to be tolerated.
        QTest::newRow("kana with small kana and long marks")
            << wanted("PONPONPON", "きゃりーぱみゅぱみゅ", 245000)
            << QList<Track>{found("PONPONPON", "Kyary Pamyu Pamyu", 246000)} << 0;
        QTest::newRow("kana title romanised in the title")
            << wanted("ハルカ", "YOASOBI", 250000) << QList<Track>{found("YOASOBI - Haruka (Romaji Lyrics)", "JP Romaji", 251000)} << 0;
        // The limit of that tolerance: title and length are exact, yet the two names stay apart
        // after romanisation.
        QTest::newRow("another singer")
            << wanted("Event Horizon", "윤하", 300000) << QList<Track>{found("Event Horizon", "Taeyeon", 300000)} << -1;
    }
    void romanised() { check(); }

    // Versions named in other languages and in the uploader's name.
    void versionKinds_data() {
        columns();
        // The three candidates for this track have the right title and artist and are at most 2 s
        // off, so the version word alone must refuse them.
        const Track iskala = wanted("Искала", "Земфира", 214000);
        QTest::newRow("концерт") << iskala << QList<Track>{found("Земфира - Искала (концерт в Олимпийском)", "Zemfira", 216000)} << -1;
        QTest::newRow("ремикс") << iskala << QList<Track>{found("Земфира — Искала (ремикс)", "Земфира", 214500)} << -1;
        QTest::newRow("минус") << iskala << QList<Track>{found("Земфира - Искала минус", "Минусовки", 214000)} << -1;
        QTest::newRow("歌ってみた")
            << wanted("夜に駆ける", "YOASOBI", 261000) << QList<Track>{found("YOASOBI「夜に駆ける」歌ってみた", "Utaite Ch", 261000)} << -1;
        QTest::newRow("커버")
            << wanted("사건의 지평선", "윤하", 300000) << QList<Track>{found("윤하 - 사건의 지평선 (커버)", "Vocal Room", 300000)} << -1;
        // The live channel is nearer in length, 0.5 s against 2.5 s, and still has to lose.
        QTest::newRow("uploader … Live, the studio take wins")
            << wanted("Angel", "Massive Attack", 379500)
            << QList<Track>{found("Massive Attack - Angel", "Massive Attack Live", 380000), found("Angel", "Massive Attack - Topic", 382000)} << 1;
        QTest::newRow("uploader BBC Radio 1")
            << wanted("Hello", "Adele", 295000) << QList<Track>{found("Adele - Hello", "BBC Radio 1", 296000)} << -1;
        // The title does not say live; the uploader supplies it, and what ruled the candidate out
        // in the row above now makes it fit.
        QTest::newRow("live wanted, a radio session found")
            << wanted("Hello (Live)", "Adele", 300000) << QList<Track>{found("Adele - Hello", "BBC Radio 1", 301000)} << 0;
        // The uploader equals the wanted artist, so the word is a name here and must not count as
        // a version.
        QTest::newRow("the band called Live is no live take")
            << wanted("Lightning Crashes", "Live", 325000) << QList<Track>{found("Lightning Crashes", "Live", 326000)} << 0;
    }
    void versionKinds() { check(); }

    // A guest the wanted track does not credit marks another version when an uncredited one exists.
    void guests_data() {
        columns();
        const Track levels = wanted("Levels", "Avicii", 199000);
        // The guest version has the exact length and the plain one is 6 s longer, so an uncredited
        // guest has to cost more than those 6 s.
        QTest::newRow("plain version over the guest version")
            << levels << QList<Track>{found("Levels (feat. Etta Rapper)", "Avicii", 199000), found("Levels", "Avicii", 205000)} << 1;
        QTest::newRow("guest in the uploader")
            << levels << QList<Track>{found("Levels", "Avicii feat. Etta Rapper", 199000), found("Avicii - Levels", "EDM Archive", 204000)} << 1;
        // The same guest upload without a rival is accepted: the guest lowers its rank but does
        // not refuse it.
        QTest::newRow("only the guest version")
            << levels << QList<Track>{found("Levels (feat. Etta Rapper)", "Avicii", 199000)} << 0;
        // The second wanted artist appears as a guest in the better candidate. Being credited,
        // that name must not be held against it.
        QTest::newRow("credited guest is the same version")
            << wanted("Señorita", "Shawn Mendes, Camila Cabello", 191000)
            << QList<Track>{found("Señorita", "Shawn Mendes", 195000), found("Señorita (feat. Camila Cabello)", "Shawn Mendes", 191000)} << 1;
        QTest::newRow("guest credited in the wanted title")
            << wanted("It's A Dream (feat. Lil Uzi Vert)", "Snow Strippers", 151279)
            << QList<Track>{found("It's A Dream (with Lil Uzi Vert)", "Snow Strippers", 151279)} << 0;
    }
    void guests() { check(); }

    // Revised Romanization with the sound changes inside a word; Hepburn with small kana and sokuon.
    void romanizer_data() {
        // This table calls the romanizer directly, so it declares its own columns and does not use
        // columns() or check().
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("latin");
        // The final consonant of the second syllable moves to the empty start of the third:
        // han-gu-geo.
        QTest::newRow("linking") << "한국어" << "hangugeo";
        QTest::newRow("liquid") << "신라" << "silla";
        QTest::newRow("ㄹ after ㅇ") << "종로" << "jongno";
        QTest::newRow("nasal") << "국물" << "gungmul";
        QTest::newRow("palatal") << "같이" << "gachi";
        // ㅎ merges with its neighbour on either side: before ㄷ it gives t, after ㄱ it gives k.
        QTest::newRow("aspirated") << "좋다 축하" << "jota chuka";
        QTest::newRow("words") << "사건의 지평선" << "sageonui jipyeongseon";
        QTest::newRow("hiragana digraphs and sokuon") << "ちょっと きゃりーぱみゅぱみゅ" << "chotto kyaripamyupamyu";
        // Long o and u are shortened, but ei and ii stay as written: ryusei, okii.
        QTest::newRow("long vowels") << "とうきょう りゅうせい おおきい" << "tokyo ryusei okii";
        QTest::newRow("katakana extensions") << "ティファニー ヴァイオリン シェフ マッチ" << "tifani vaiorin shefu matchi";
        // The voicing mark is a character of its own in half-width text, so ｶ and ﾞ have to be
        // joined before they can become "ga".
        QTest::newRow("half-width katakana") << "ｶﾞﾝﾀﾞﾑ" << "gandamu";
        QTest::newRow("cyrillic") << "Жуки, Земфира" << "zhuki, zemfira";
        QTest::newRow("other scripts kept") << "凛として時雨 TK" << "凛toshite時雨 tk";
    }
    void romanizer() {
        QFETCH(QString, text);
        QFETCH(QString, latin);
        // The comparison is exact, so lower case, spaces and punctuation are part of what the
        // romanizer promises.
        QCOMPARE(romanizer::romanize(text), latin);
    }
};

QTEST_GUILESS_MAIN(FallbackScorerTest)
#include "tst_fallback_scorer.moc"

// The fallback scorer on the title shapes music, lyric, fan and archive channels publish: each table is
// one rule, each row a wanted track, the candidates a search returned and the one that should play.
#include "core/resolver/audio_fallback_resolver.h"
#include "core/resolver/kanji_reading.h"
#include "core/resolver/romanizer.h"

#include <QCryptographicHash>
#include <QTest>

using namespace sorvane;

namespace {

// Builds the catalogue side of a row. The id depends on artist and title alone, so two wanted
// tracks with the same names and different lengths share one id, and the id is the same on each
// run.
Track wanted(const QString& title, const QString& artist, qint64 durationMs) {
    // The names go through UTF-8 so that Hangul, kana and Cyrillic reach the hash intact. The
    // digest in hex is plain ASCII, so fromLatin1 loses nothing, and 12 of its 32 digits are kept.
    const QString id = QString::fromLatin1(QCryptographicHash::hash((artist + title).toUtf8(), QCryptographicHash::Md5).toHex().left(12));
    return Track(QStringLiteral("sp:") + id, id, TrackSource::spotify, title, artist, durationMs);
}

// Builds one search result. A length of 0 is used by the loop table for an upload whose length the
// search did not report; the other tables give real lengths in milliseconds.
Track found(const QString& title, const QString& uploader, qint64 durationMs) {
    // The counter lives for the whole run, so candidates in different rows and tables do not share
    // an id; the first one made is s1. The number a candidate gets depends on which tables were
    // built before it, so a row must not rely on a particular id.
    static int next = 0;
    const QString id = QString::number(++next);
    return Track(QStringLiteral("youtube:s") + id, QStringLiteral("s") + id, TrackSource::youtube, title, uploader, durationMs);
}

// The index the resolver would play (accepted, best first), or -1; `why` tells each candidate's score.
int pick(const Track& track, const QList<Track>& candidates, QString& why) {
    // -1 serves both as the "nothing accepted yet" mark in the loop and as the result when the
    // loop ends without an accepted candidate, or when the list is empty. Rows that expect a
    // refusal therefore write -1.
    int best = -1;
    FallbackMatch bestMatch;
    QStringList lines;
    for (int i = 0; i < candidates.size(); ++i) {
        const FallbackMatch m = FallbackScorer::score(track, candidates[i]);
        // One line per candidate: index, total score, title score, artist score, verdict and
        // penalties, as in "0: 0.52 t1.00 a0.10 no live". The last two values go in through one
        // arg call, which fills both markers at once, so a percent sign in a penalty's text is not
        // taken for a marker.
        lines << QStringLiteral("%1: %2 t%3 a%4 %5 %6")
                     .arg(i)
                     .arg(m.score, 0, 'f', 2)
                     .arg(m.titleScore, 0, 'f', 2)
                     .arg(m.artistScore, 0, 'f', 2)
                     .arg(m.accepted ? "ok" : "no", m.penalties.join(QLatin1Char(',')));
        // Acceptance comes first: a refused candidate cannot win however high its score. The test
        // of best < 0 must stay ahead of better(), because bestMatch is only a default value until
        // the first accepted candidate is stored. Where better() does not prefer the later one,
        // the earlier index stays.
        if (m.accepted && (best < 0 || FallbackScorer::better(m, bestMatch))) {
            best = i;
            bestMatch = m;
        }
    }
    // Filled on success as well as on failure, so the caller can print the scores whichever index
    // came back. For an empty list it is an empty string.
    why = lines.join(QStringLiteral(" | "));
    return best;
}

// Declares the cells of a scorer row. It has to run before the first newRow of a table, and the
// names and types must agree with the QFETCH calls in check(), which look a column up by its name.
// The values streamed into a row fill the columns in this order.
void columns() {
    QTest::addColumn<Track>("track");
    QTest::addColumn<QList<Track>>("candidates");
    QTest::addColumn<int>("expected");
}

}  // namespace

// Qt Test runs the private slots and pairs a slot with its table by name: artistInTitle_data()
// fills the rows, then artistInTitle() runs once for each of them. A new rule needs both slots,
// spelt alike apart from the _data suffix. check() stands outside the slots section, so it is not
// run as a test of its own.
class FallbackScorerTest : public QObject {
    Q_OBJECT

private:
    // The body shared by the scorer tables: it reads the current row, lets pick() choose and
    // compares indexes. It works only inside a slot whose table called columns(). QVERIFY2 leaves
    // this function alone on a failure, so a caller with further statements still runs them.
    void check() {
        QFETCH(Track, track);
        QFETCH(QList<Track>, candidates);
        QFETCH(int, expected);
        QString why;
        const int got = pick(track, candidates, why);
        // The message puts the wrong index before the scores of the whole list, so a failed row
        // shows which penalty or score let a candidate through or kept it out.
        QVERIFY2(got == expected, qPrintable(QStringLiteral("picked %1: %2").arg(got).arg(why)));
    }

private Q_SLOTS:
    // Lyric, fan, label and archive channels name the artist in the title, not in the uploader.
    void artistInTitle_data() {
        columns();
        const Track hello = wanted("Hello", "Adele", 295000);
        // The uploader shares nothing with the wanted artist, so the name after the bar has to
        // supply the artist. The next rows swap the delimiter, the order and the case.
        QTest::newRow("title | artist (lyrics)") << hello << QList<Track>{found("Hello | Adele (Lyrics)", "Lyric Vibes", 296000)} << 0;
        QTest::newRow("title - artist") << hello << QList<Track>{found("Hello - Adele", "7clouds", 295500)} << 0;
        QTest::newRow("ARTIST — TITLE in capitals")
            << hello << QList<Track>{found("ADELE — HELLO", "Pop Hits Archive", 297000)} << 0;
        // Three parts split by the same dash: the artist, the song and a note. The note must be
        // taken for neither the artist nor a part of the song's name.
        QTest::newRow("artist - title - remaster note")
            << wanted("Angel", "Massive Attack", 379500)
            << QList<Track>{found("Massive Attack - Angel - Remastered 2006", "TripHopVault", 380000)} << 0;
        // Song title and length fit to within a second, and the row still expects -1: a different
        // artist in the title is evidence against the candidate, not just a missing match.
        QTest::newRow("another artist named in the title")
            << hello << QList<Track>{found("Hello | Lionel Richie (Lyrics)", "Lyric Vibes", 296000)} << -1;
        // The counterpart of the row above: what follows the bar is a lyric note, not a name, so
        // the uploader decides the artist.
        QTest::newRow("right uploader, the title names only the song")
            << hello << QList<Track>{found("Hello | Lyrics", "Adele", 296000)} << 0;
        // Both titles contain the song, but the first upload has a stranger as uploader and is 68
        // seconds too long, while the second names the artist in its title and is half a second
        // off.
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
        // The remaster note is a decoration here, like the video note before it: neither may turn
        // the upload into another version.
        QTest::newRow("(Official Video) (4K Remaster)")
            << astley << QList<Track>{found("Rick Astley - Never Gonna Give You Up (Official Video) (4K Remaster)", "Rick Astley", 213500)}
            << 0;
        QTest::newRow("[4K UPGRADE]")
            << astley << QList<Track>{found("Never Gonna Give You Up (Official Music Video) [4K UPGRADE]", "Rick Astley", 214000)} << 0;
        const Track buyIt = wanted("Buy It", "Lil Uzi Vert", 160000);
        // The producer's name is in the bracket, not the artist's, and loose symbols trail after
        // it; neither may count against a title that is otherwise the same.
        QTest::newRow("[Produced By X]") << buyIt << QList<Track>{found("Buy It [Produced By Zaytoven] $$$$", "Lil Uzi Vert", 160177)} << 0;
        QTest::newRow("(prod. X)") << buyIt << QList<Track>{found("Lil Uzi Vert - Buy It (prod. Zaytoven)", "Uzi Uploads", 160100)} << 0;
        QTest::newRow("(… FREE DL)")
            << wanted("Da Da Dub", "YOGIC", 180000) << QList<Track>{found("DA DA DUB (UK GARAGE FREE DL)", "YOGIC", 180546)} << 0;
        const Track strobe = wanted("Strobe", "deadmau5", 637000);
        // With no version in the wanted title, "Original Mix" has to read as the plain recording.
        // The radio edit is 213 seconds long against the 637 wanted, so both its name and its
        // length speak against it.
        QTest::newRow("(Original Mix) against a radio edit, unnamed wanted")
            << strobe << QList<Track>{found("deadmau5 - Strobe (Radio Edit)", "mau5trap", 213000), found("Strobe (Original Mix)", "deadmau5", 637500)}
            << 1;
        // The same pair with the roles turned round: once the wanted title names the edit, the
        // original mix at 637 seconds is the wrong recording and the 214-second edit is right.
        QTest::newRow("radio edit wanted, original mix refused")
            << wanted("Strobe - Radio Edit", "deadmau5", 213000)
            << QList<Track>{found("deadmau5 - Strobe (Original Mix)", "mau5trap", 637000), found("deadmau5 - Strobe (Radio Edit)", "mau5trap", 214000)}
            << 1;
        // The upload does not say which edit it is, but it lies 500 ms from the wanted 213
        // seconds, and that length is enough to take it for the radio edit.
        QTest::newRow("radio edit wanted, an unnamed upload of its length")
            << wanted("Strobe - Radio Edit", "deadmau5", 213000) << QList<Track>{found("Strobe", "deadmau5", 213500)} << 0;
        // The extended mix has exactly the wanted length and the plain upload is 4 seconds longer,
        // yet the plain one must win: a name that contradicts the wanted edit weighs more than a
        // small gap in length.
        QTest::newRow("radio edit wanted, an extended mix of the same length loses to the plain one")
            << wanted("Levels - Radio Edit", "Avicii", 199000)
            << QList<Track>{found("Avicii - Levels (Extended Mix)", "Avicii", 199000), found("Levels", "Avicii", 203000)} << 1;
        // The first candidate also writes the song's name in kanji while the wanted title is in
        // Latin letters, and it runs 89 seconds against 239. "Full version" must count as the
        // unnamed recording.
        QTest::newRow("(full version) over TV size")
            << wanted("Gurenge", "LiSA", 239000)
            << QList<Track>{found("LiSA 『紅蓮華』 TV size", "Anime Openings", 89000), found("LiSA - Gurenge (full version)", "Anime Lyrics", 240000)}
            << 1;
        // The mirror case: TV size is in the wanted title, so the short upload is right and the
        // full version wrong. The square and round brackets around the note must compare as equal.
        QTest::newRow("TV size wanted")
            << wanted("Gurenge (TV Size)", "LiSA", 89000)
            << QList<Track>{found("LiSA - Gurenge (Full Version)", "Anime Lyrics", 240000), found("Gurenge [TV Size]", "LiSA", 90000)} << 1;
        // This row and the next carry the same note after the bar. Here the uploader is the wanted
        // artist, so playing style is a description of his own recording.
        QTest::newRow("| Fingerstyle Guitar by the guitarist himself")
            << wanted("Bad Guy", "Alexandr Misko", 190000)
            << QList<Track>{found("Bad Guy | Fingerstyle Guitar", "Alexandr Misko", 191000)} << 0;
        // Here the note makes the upload somebody else's arrangement. Song, artist in the title
        // and length (194000 on both sides) agree, so the note and the foreign uploader are what
        // must bring the refusal.
        QTest::newRow("| Fingerstyle Guitar of someone else's song")
            << wanted("Bad Guy", "Billie Eilish", 194000)
            << QList<Track>{found("Billie Eilish - Bad Guy | Fingerstyle Guitar", "Strings Ville", 194000)} << -1;
    }
    void decorations() { check(); }

    // Title delimiters of other scripts.
    void delimiters_data() {
        columns();
        // Corner brackets hold the song's name here and act as the delimiter, unlike round
        // brackets, which usually hold a note. The uploader lists two names, of which one is the
        // wanted artist.
        QTest::newRow("artist「title」 Official Music Video")
            << wanted("夜に駆ける", "YOASOBI", 261000)
            << QList<Track>{found("YOASOBI「夜に駆ける」 Official Music Video", "Ayase / YOASOBI", 262000)} << 0;
        // A video tag stands between the artist and the bracket and must not become a part of the
        // artist's name. The uploader gives the same name in Latin letters.
        QTest::newRow("artist MV「title」")
            << wanted("Lemon", "米津玄師", 255000) << QList<Track>{found("米津玄師 MV「Lemon」", "Kenshi Yonezu", 256000)} << 0;
        // Nothing but the closing bracket separates the song from the artist, so the bracket
        // itself has to split the two.
        QTest::newRow("『title』artist from an archive channel")
            << wanted("ブルーバード", "いきものがかり", 220000)
            << QList<Track>{found("『ブルーバード』いきものがかり", "Anime Songs Archive", 221000)} << 0;
        // The same kind of thick bracket holds a video tag here and a cover label in the last row
        // of this table, so the text inside decides, not the bracket's shape.
        QTest::newRow("【MV】 and a full-width slash")
            << wanted("ただ君に晴れ", "ヨルシカ", 198000)
            << QList<Track>{found("【MV】ただ君に晴れ／ヨルシカ", "n-buna Channel", 199000)} << 0;
        QTest::newRow("full-width brackets")
            << wanted("Pretender", "Official髭男dism", 326000)
            << QList<Track>{found("Pretender（Official Video）", "Official髭男dism", 327000)} << 0;
        QTest::newRow("full-width bar, the artist after it")
            << wanted("Pretender", "Official髭男dism", 326000)
            << QList<Track>{found("Pretender｜Official髭男dism［歌詞付き］", "J-Lyrics", 326500)} << 0;
        // Title, artist and length (1 second off) all fit once the label is removed, so the label
        // must be judged as a version before it can be dropped as decoration.
        QTest::newRow("【歌ってみた】 is a cover")
            << wanted("夜に駆ける", "YOASOBI", 261000)
            << QList<Track>{found("【歌ってみた】夜に駆ける / YOASOBI", "Utaite Room", 262000)} << -1;
    }
    void delimiters() { check(); }

    // Hangul and kana compared through their romanisation; names written both ways match either part.
    void romanised_data() {
        columns();
        // Revised Romanization gives "yunha" for this name while the uploader writes YOUNHA, so
        // the comparison has to bear a near spelling and not demand equal letters.
        QTest::newRow("Hangul artist, Latin uploader")
            << wanted("Event Horizon", "윤하", 300000) << QList<Track>{found("Event Horizon", "YOUNHA", 301000)} << 0;
        // Both the song and the artist are in the other script here. The romanizer table below
        // fixes the spelling "sageonui jipyeongseon" that this row's title is compared with.
        QTest::newRow("Hangul title romanised in the title")
            << wanted("사건의 지평선", "윤하", 300000)
            << QList<Track>{found("Younha - Sageonui Jipyeongseon (Lyrics)", "Kpop Romanized", 300500)} << 0;
        // The bracket in the wanted artist repeats one name in a second script. This row matches
        // the part inside it and the next row the part before it; demanding both at once would
        // refuse each of them.
        QTest::newRow("name written both ways, the Latin part")
            << wanted("Event Horizon", "윤하(YOUNHA)", 300000) << QList<Track>{found("Event Horizon", "Younha Official", 299000)} << 0;
        QTest::newRow("name written both ways, the Hangul part")
            << wanted("Event Horizon", "윤하(YOUNHA)", 300000) << QList<Track>{found("윤하 - Event Horizon", "KBS Kpop", 299000)} << 0;
        // The first upload has the exact title and length but a stranger as uploader. The second
        // is a second longer and names the act without its band, which has to be enough.
        QTest::newRow("act from its band")
            << wanted("unravel", "TK from 凛として時雨", 238000)
            << QList<Track>{found("unravel", "Someone Else", 238000), found("TK - unravel (Lyrics)", "Anime Lyrics", 239000)} << 1;
        QTest::newRow("katakana artist, Latin uploader")
            << wanted("ただ君に晴れ", "ヨルシカ", 198000) << QList<Track>{found("ただ君に晴れ", "Yorushika", 198500)} << 0;
        // The romanizer gives "kyaripamyupamyu", while the uploader writes y for i and puts spaces
        // in the name. Spacing and small spelling differences must not separate the two.
        QTest::newRow("kana with small kana and long marks")
            << wanted("PONPONPON", "きゃりーぱみゅぱみゅ", 245000)
            << QList<Track>{found("PONPONPON", "Kyary Pamyu Pamyu", 246000)} << 0;
        QTest::newRow("kana title romanised in the title")
            << wanted("ハルカ", "YOASOBI", 250000) << QList<Track>{found("YOASOBI - Haruka (Romaji Lyrics)", "JP Romaji", 251000)} << 0;
        // The limit of that tolerance: title and length are identical, and a clearly different
        // name still has to refuse the upload.
        QTest::newRow("another singer")
            << wanted("Event Horizon", "윤하", 300000) << QList<Track>{found("Event Horizon", "Taeyeon", 300000)} << -1;
    }
    void romanised() { check(); }

    // Versions named in other languages and in the uploader's name.
    void versionKinds_data() {
        columns();
        const Track iskala = wanted("Искала", "Земфира", 214000);
        // The uploader is the wanted artist in Latin letters and the length is 2 seconds off, so
        // the word in the bracket is the evidence against this upload. The next rows do the same
        // for a remix and, without any bracket, for a backing track.
        QTest::newRow("концерт") << iskala << QList<Track>{found("Земфира - Искала (концерт в Олимпийском)", "Zemfira", 216000)} << -1;
        QTest::newRow("ремикс") << iskala << QList<Track>{found("Земфира — Искала (ремикс)", "Земфира", 214500)} << -1;
        QTest::newRow("минус") << iskala << QList<Track>{found("Земфира - Искала минус", "Минусовки", 214000)} << -1;
        QTest::newRow("歌ってみた")
            << wanted("夜に駆ける", "YOASOBI", 261000) << QList<Track>{found("YOASOBI「夜に駆ける」歌ってみた", "Utaite Ch", 261000)} << -1;
        QTest::newRow("커버")
            << wanted("사건의 지평선", "윤하", 300000) << QList<Track>{found("윤하 - 사건의 지평선 (커버)", "Vocal Room", 300000)} << -1;
        // The live upload is 500 ms off and the studio take 2.5 seconds, so length alone would
        // pick the wrong one. The word in the uploader's name has to outweigh that difference.
        QTest::newRow("uploader … Live, the studio take wins")
            << wanted("Angel", "Massive Attack", 379500)
            << QList<Track>{found("Massive Attack - Angel", "Massive Attack Live", 380000), found("Angel", "Massive Attack - Topic", 382000)} << 1;
        // The title says nothing of a session; the station as uploader is what marks it. The next
        // row shows that the same kind of upload is right when the wanted title is live.
        QTest::newRow("uploader BBC Radio 1")
            << wanted("Hello", "Adele", 295000) << QList<Track>{found("Adele - Hello", "BBC Radio 1", 296000)} << -1;
        QTest::newRow("live wanted, a radio session found")
            << wanted("Hello (Live)", "Adele", 300000) << QList<Track>{found("Adele - Hello", "BBC Radio 1", 301000)} << 0;
        // The word is the artist's whole name here, on both sides, so it must be set aside as a
        // name before the uploader is searched for version words.
        QTest::newRow("the band called Live is no live take")
            << wanted("Lightning Crashes", "Live", 325000) << QList<Track>{found("Lightning Crashes", "Live", 326000)} << 0;
    }
    void versionKinds() { check(); }

    // A guest the wanted track does not credit marks another version when an uncredited one exists.
    void guests_data() {
        columns();
        const Track levels = wanted("Levels", "Avicii", 199000);
        // The guest version matches the length exactly and the plain one is 6 seconds longer, so
        // the uncredited guest has to cost more than those 6 seconds.
        QTest::newRow("plain version over the guest version")
            << levels << QList<Track>{found("Levels (feat. Etta Rapper)", "Avicii", 199000), found("Levels", "Avicii", 205000)} << 1;
        QTest::newRow("guest in the uploader")
            << levels << QList<Track>{found("Levels", "Avicii feat. Etta Rapper", 199000), found("Avicii - Levels", "EDM Archive", 204000)} << 1;
        // The guest upload that lost above is accepted when it stands alone: an uncredited guest
        // lowers a candidate's rank but does not refuse it.
        QTest::newRow("only the guest version")
            << levels << QList<Track>{found("Levels (feat. Etta Rapper)", "Avicii", 199000)} << 0;
        // The guest is the second name in the wanted artist, so the bracket adds nothing foreign
        // and the exact length wins over an upload 4 seconds longer.
        QTest::newRow("credited guest is the same version")
            << wanted("Señorita", "Shawn Mendes, Camila Cabello", 191000)
            << QList<Track>{found("Señorita", "Shawn Mendes", 195000), found("Señorita (feat. Camila Cabello)", "Shawn Mendes", 191000)} << 1;
        // The credit stands in the wanted title, and the upload words it differently; "feat." and
        // "with" have to introduce the same guest.
        QTest::newRow("guest credited in the wanted title")
            << wanted("It's A Dream (feat. Lil Uzi Vert)", "Snow Strippers", 151279)
            << QList<Track>{found("It's A Dream (with Lil Uzi Vert)", "Snow Strippers", 151279)} << 0;
    }
    void guests() { check(); }

    // Reaction and "first time hearing" uploads play the recording under someone talking.
    void reactions_data() {
        columns();
        const Track rhapsody = wanted("Bohemian Rhapsody", "Queen", 354000);
        // The lengths are 1 to 4 seconds from the wanted 354, so they cannot give these uploads
        // away. The list serves two rows: alone it expects -1, and with the right upload appended
        // it expects 3, the list's own size. Adding an entry here moves that index.
        const QList<Track> reactions{found("Queen - Bohemian Rhapsody (Reaction)", "Queen Fan Zone", 356000),
                                     found("Vocal Coach Reacts to Queen - Bohemian Rhapsody", "Vocal Studio", 358000),
                                     found("FIRST TIME HEARING Bohemian Rhapsody - Queen", "Dad Listens", 355000)};
        QTest::newRow("no candidate is the recording") << rhapsody << reactions << -1;
        QTest::newRow("the right one is among wrong versions")
            << rhapsody << reactions + QList<Track>{found("Bohemian Rhapsody (Remastered 2011)", "Queen - Topic", 354500)} << 3;
        // The marker is a single word in a bracket in the first upload and a phrase ahead of the
        // artist in the second, so it has to be found at either end of the title.
        QTest::newRow("ru РЕАКЦИЯ")
            << wanted("Кукла колдуна", "Король и Шут", 203000)
            << QList<Track>{found("Король и Шут - Кукла колдуна (РЕАКЦИЯ)", "Король и Шут", 204000),
                            found("Слушаю впервые: Король и Шут - Кукла колдуна", "Музыкальный разбор", 203500)}
            << -1;
        const Track despacito = wanted("Despacito", "Luis Fonsi", 229000);
        // The uploader is the wanted artist in this row, so a matching channel must not excuse a
        // reaction word.
        QTest::newRow("es reacción") << despacito << QList<Track>{found("REACCIÓN a Luis Fonsi - Despacito", "Luis Fonsi", 230000)} << -1;
        QTest::newRow("pt reagindo") << despacito << QList<Track>{found("Reagindo a Luis Fonsi - Despacito", "Canal do Léo", 231000)} << -1;
        QTest::newRow("de Reaktion")
            << wanted("Du hast", "Rammstein", 234000) << QList<Track>{found("Rammstein - Du Hast | Reaktion", "Rammstein", 235000)} << -1;
        QTest::newRow("ja リアクション")
            << wanted("紅蓮華", "LiSA", 239000) << QList<Track>{found("LiSA「紅蓮華」リアクション", "LiSA", 240000)} << -1;
        QTest::newRow("ko 리액션")
            << wanted("Dynamite", "BTS", 199000) << QList<Track>{found("BTS (방탄소년단) 'Dynamite' 리액션", "BTS", 200000)} << -1;
        // The title is clean and the length a second off; the uploader's name alone has to bring
        // the refusal.
        QTest::newRow("uploader reacts")
            << rhapsody << QList<Track>{found("Queen - Bohemian Rhapsody", "Queen Reacts Daily", 355000)} << -1;
    }
    void reactions() { check(); }

    // Speed and spatial edits keep the title and change the sound.
    void speedAndSpatialEdits_data() {
        columns();
        const Track lights = wanted("Blinding Lights", "The Weeknd", 200000);
        // Some edits change the length (185 and 215 seconds against 200) and others keep it (200.5
        // and 201), so the length test cannot replace the words. The list is used three times, and
        // the right upload appended in the second row has index 5, the list's size.
        const QList<Track> edits{found("The Weeknd - Blinding Lights (sped up)", "The Weeknd", 185000),
                                 found("Blinding Lights (slowed + reverb)", "The Weeknd", 215000),
                                 found("The Weeknd - Blinding Lights (8D Audio)", "The Weeknd", 200500),
                                 found("The Weeknd - Blinding Lights [Daycore]", "Chill Edits", 212000),
                                 found("The Weeknd - Blinding Lights | 16D AUDIO", "Spatial Tunes", 201000)};
        QTest::newRow("no candidate is the recording") << lights << edits << -1;
        QTest::newRow("the right one is among wrong versions")
            << lights << edits + QList<Track>{found("The Weeknd - Blinding Lights (Official Audio)", "The Weeknd", 201000)} << 5;
        // The titles carry no marker and the lengths are exactly the wanted ones. What is left to
        // go by is the uploader's name.
        QTest::newRow("uploaders of spatial edits and backing tracks")
            << lights
            << QList<Track>{found("Blinding Lights", "8D Tunes", 200000), found("The Weeknd - Blinding Lights", "Backing Tracks Pro", 200000),
                            found("The Weeknd - Blinding Lights", "Acapellas Daily", 200000)}
            << -1;
        // The same list with the edit in the wanted title: index 0, of exactly 185 seconds,
        // becomes the right one, while the slowed and spatial edits stay wrong.
        QTest::newRow("the sped-up edit wanted")
            << wanted("Blinding Lights - Sped Up", "The Weeknd", 185000) << edits << 0;
        QTest::newRow("ru ускоренная, 8Д")
            << wanted("Хочешь?", "Земфира", 207000)
            << QList<Track>{found("Земфира - Хочешь? (ускоренная версия)", "Земфира", 195000),
                            found("Земфира - Хочешь? 8Д музыка", "Земфира", 207000)}
            << -1;
        QTest::newRow("es acelerado, pt desacelerada")
            << wanted("Despacito", "Luis Fonsi", 229000)
            << QList<Track>{found("Luis Fonsi - Despacito (Acelerado)", "Luis Fonsi", 215000),
                            found("Luis Fonsi - Despacito (desacelerada)", "Luis Fonsi", 240000)}
            << -1;
        QTest::newRow("de verlangsamt")
            << wanted("Du hast", "Rammstein", 234000) << QList<Track>{found("Rammstein - Du hast (verlangsamt)", "Rammstein", 250000)} << -1;
        // The marker is a counter word after a number, with no bracket and in the second case no
        // delimiter beyond a space, so it has to be found in the running title.
        QTest::newRow("ja 倍速, ko 배속")
            << wanted("紅蓮華", "LiSA", 239000)
            << QList<Track>{found("LiSA「紅蓮華」1.25倍速", "LiSA", 230000), found("LiSA - 紅蓮華 1.2배속", "LiSA", 232000)} << -1;
    }
    void speedAndSpatialEdits() { check(); }

    // Backing tracks and vocal-only tracks: one half of the recording.
    void backingAndVocalTracks_data() {
        columns();
        const Track deep = wanted("Rolling in the Deep", "Adele", 228000);
        // The lengths lie within a second of the wanted 228, as a track with one half removed runs
        // as long as the whole. The official upload appended below is 6 seconds longer and must
        // still be chosen, at index 5.
        const QList<Track> halves{found("Adele - Rolling in the Deep (Karaoke Version)", "Sing King", 229000),
                                  found("Rolling in the Deep - Instrumental with Backing Vocals", "Adele", 228000),
                                  found("Adele - Rolling in the Deep (Acapella)", "Adele", 227000),
                                  found("Rolling In The Deep - Adele (Playback)", "Adele", 228500),
                                  found("Adele - Rolling in the Deep (Vocals Only)", "Stems", 228000)};
        QTest::newRow("no candidate is the recording") << deep << halves << -1;
        QTest::newRow("the right one is among wrong versions")
            << deep << halves + QList<Track>{found("Adele - Rolling in the Deep (Official Music Video)", "Adele", 234000)} << 5;
        const Track palette = wanted("Palette", "IU", 217000);
        // The two letters appear in front in a bracket, in a bracket at the end and inside a
        // Hangul phrase. The rows further down mark where the same letters are an ordinary word.
        QTest::newRow("ko MR, MR removed")
            << palette
            << QList<Track>{found("[MR] IU - Palette", "IU", 217000), found("IU - Palette (MR Removed)", "IU", 216000),
                            found("아이유 - 팔레트 MR 제거", "IU", 217000)}
            << -1;
        QTest::newRow("es pista, sin voz")
            << wanted("Despacito", "Luis Fonsi", 229000)
            << QList<Track>{found("Luis Fonsi - Despacito (Pista)", "Luis Fonsi", 229000),
                            found("Luis Fonsi - Despacito sin voz", "Luis Fonsi", 228000)}
            << -1;
        QTest::newRow("pt playback")
            << wanted("Evidências", "Chitãozinho & Xororó", 282000)
            << QList<Track>{found("Evidências - Chitãozinho & Xororó (Playback)", "Chitãozinho e Xororó", 282000)} << -1;
        QTest::newRow("ru акапелла, без вокала")
            << wanted("Кукла колдуна", "Король и Шут", 203000)
            << QList<Track>{found("Король и Шут - Кукла колдуна (акапелла)", "Король и Шут", 203000),
                            found("Король и Шут - Кукла колдуна без вокала", "Король и Шут", 203000)}
            << -1;
        QTest::newRow("de ohne Gesang")
            << wanted("Du hast", "Rammstein", 234000) << QList<Track>{found("Rammstein - Du hast (ohne Gesang)", "Rammstein", 234000)} << -1;
        QTest::newRow("ja アカペラ, 伴奏")
            << wanted("紅蓮華", "LiSA", 239000)
            << QList<Track>{found("LiSA「紅蓮華」アカペラ", "LiSA", 239000), found("紅蓮華 / LiSA 伴奏", "LiSA", 239000)} << -1;
        // Here and in the next row the letters begin the song's own name. The next one is the
        // harder case: capitals and no full stop, so neither case nor punctuation can tell the two
        // uses apart.
        QTest::newRow("Mr. in a title is no backing track")
            << wanted("Mr. Brightside", "The Killers", 222000)
            << QList<Track>{found("The Killers - Mr. Brightside (Official Music Video)", "The Killers", 227000)} << 0;
        QTest::newRow("MR in capitals in a title is no backing track")
            << wanted("Mr. Blue Sky", "Electric Light Orchestra", 303000)
            << QList<Track>{found("ELECTRIC LIGHT ORCHESTRA - MR BLUE SKY", "Electric Light Orchestra", 304000)} << 0;
        // The rule has to separate these from the capitals row above: here the letters close the
        // title or stand before "ver.", and the wanted title does not contain them.
        QTest::newRow("ko MR at the end, MR ver.")
            << palette << QList<Track>{found("아이유 팔레트 MR", "IU", 217000), found("IU - Palette MR ver.", "IU", 217000)} << -1;
    }
    void backingAndVocalTracks() { check(); }

    // A re-recording is another recording of the song, and so is the original when the re-recording is wanted.
    void reRecordings_data() {
        columns();
        const Track original = wanted("Love Story", "Taylor Swift", 235000);
        // The second upload uses a curly apostrophe and the first a straight one, so both forms
        // have to be recognised. The third names no one and says only that it was recorded again.
        const QList<Track> remade{found("Taylor Swift - Love Story (Taylor's Version)", "Taylor Swift", 236000),
                                  found("Love Story (Taylor’s Version) [Lyric Video]", "Taylor Swift", 236500),
                                  found("Taylor Swift - Love Story (Re-Recorded)", "Swift Archive", 236000)};
        QTest::newRow("no candidate is the recording") << original << remade << -1;
        QTest::newRow("the right one is among wrong versions")
            << original << remade + QList<Track>{found("Love Story", "Taylor Swift - Topic", 235500)} << 3;
        // The wanted title now carries the note, which reverses the rule: an upload without the
        // note is the other recording.
        const Track remake = wanted("Love Story (Taylor's Version)", "Taylor Swift", 236000);
        const QList<Track> originals{found("Taylor Swift - Love Story", "Taylor Swift", 235000),
                                     found("Love Story (Official Music Video)", "Taylor Swift", 237000)};
        // Both uploads are exactly 1 second from the wanted length and come from the artist's own
        // channel, so the absence of the note is what must refuse them.
        QTest::newRow("re-recording wanted: no candidate is the recording") << remake << originals << -1;
        QTest::newRow("re-recording wanted: the right one is among originals")
            << remake << originals + QList<Track>{found("Love Story (Taylor's Version)", "Taylor Swift - Topic", 236000)} << 2;
        QTest::newRow("ru новая версия")
            << wanted("Группа крови", "Кино", 286000)
            << QList<Track>{found("Кино - Группа крови (новая версия)", "Кино", 287000)} << -1;
        QTest::newRow("es nueva versión, pt regravação")
            << wanted("Evidências", "Chitãozinho & Xororó", 282000)
            << QList<Track>{found("Chitãozinho & Xororó - Evidências (Nueva Versión)", "Chitãozinho & Xororó", 283000),
                            found("Chitãozinho & Xororó - Evidências (Regravação)", "Chitãozinho & Xororó", 283000)}
            << -1;
        QTest::newRow("de Neuaufnahme")
            << wanted("Du hast", "Rammstein", 234000) << QList<Track>{found("Rammstein - Du hast (Neuaufnahme)", "Rammstein", 235000)} << -1;
        QTest::newRow("ja 再録, ko 재녹음")
            << wanted("紅蓮華", "LiSA", 239000)
            << QList<Track>{found("LiSA「紅蓮華」(再録)", "LiSA", 240000), found("LiSA - 紅蓮華 (재녹음)", "LiSA", 240000)} << -1;
    }
    void reRecordings() { check(); }

    // Loops and long edits; their length is often unknown to the search, so the name has to tell.
    void loopsAndLongEdits_data() {
        columns();
        const Track flowers = wanted("Flowers", "Miley Cyrus", 200000);
        // A length of 0 takes the duration evidence away, so the words have to refuse these
        // uploads without help from a mismatch.
        const QList<Track> loops{found("Miley Cyrus - Flowers (1 Hour Loop)", "Miley Cyrus", 0),
                                 found("Miley Cyrus - Flowers [Extended Loop]", "Miley Cyrus", 0),
                                 found("Flowers - Miley Cyrus (10 HOURS)", "Miley Cyrus", 0)};
        QTest::newRow("no candidate is the recording") << flowers << loops << -1;
        // The right upload has no length either and must still be accepted: an unknown length may
        // not count as a refusal on its own.
        QTest::newRow("the right one is among wrong versions")
            << flowers << loops + QList<Track>{found("Miley Cyrus - Flowers (Official Video)", "Miley Cyrus", 0)} << 3;
        // The first marker follows the closing bracket as a number with a unit; the second is a
        // label ahead of the song that mentions no length at all.
        QTest::newRow("ja 1時間耐久, 作業用")
            << wanted("夜に駆ける", "YOASOBI", 261000)
            << QList<Track>{found("YOASOBI「夜に駆ける」1時間耐久", "YOASOBI", 0), found("【作業用】夜に駆ける / YOASOBI", "YOASOBI", 0)} << -1;
        QTest::newRow("ko 1시간")
            << wanted("Dynamite", "BTS", 199000) << QList<Track>{found("BTS - Dynamite 1시간", "BTS", 0)} << -1;
        QTest::newRow("ru 1 час")
            << wanted("Кукла колдуна", "Король и Шут", 203000)
            << QList<Track>{found("Король и Шут - Кукла колдуна (1 час)", "Король и Шут", 0)} << -1;
        QTest::newRow("es 1 hora, pt uma hora")
            << wanted("Despacito", "Luis Fonsi", 229000)
            << QList<Track>{found("Luis Fonsi - Despacito 1 hora", "Luis Fonsi", 0), found("Despacito - Luis Fonsi (uma hora)", "Luis Fonsi", 0)}
            << -1;
        QTest::newRow("de 1 Stunde")
            << wanted("Du hast", "Rammstein", 234000) << QList<Track>{found("Rammstein - Du hast (1 Stunde)", "Rammstein", 0)} << -1;
    }
    void loopsAndLongEdits() { check(); }

    // Tribute and cover acts, named in the title or as the uploader.
    void tributesAndCoverActs_data() {
        columns();
        const Track rhapsody = wanted("Bohemian Rhapsody", "Queen", 354000);
        // Two of these have the wanted artist as uploader and one has a plain title under a
        // tribute band's name, so title and uploader both have to be searched. The band's name
        // also contains the wanted artist's, which must not make it a match.
        const QList<Track> tributes{found("Bohemian Rhapsody - Queen Tribute", "Majesty", 356000),
                                    found("Queen - Bohemian Rhapsody (cover by Stage Kings)", "Queen", 355000),
                                    found("Bohemian Rhapsody", "Queen Tribute Band", 355000),
                                    found("Bohemian Rhapsody (In the Style of Queen)", "Queen", 354000)};
        QTest::newRow("no candidate is the recording") << rhapsody << tributes << -1;
        // The right upload is 5 seconds longer than the wanted 354, further off than the four
        // tributes, which are at most 2 seconds off, and it still has to win at index 4.
        QTest::newRow("the right one is among wrong versions")
            << rhapsody << tributes + QList<Track>{found("Queen – Bohemian Rhapsody (Official Video Remastered)", "Queen Official", 359000)}
            << 4;
        QTest::newRow("ru трибьют")
            << wanted("Кукла колдуна", "Король и Шут", 203000)
            << QList<Track>{found("Король и Шут - Кукла колдуна (трибьют)", "Король и Шут", 204000)} << -1;
        QTest::newRow("es tributo, pt homenagem")
            << wanted("Despacito", "Luis Fonsi", 229000)
            << QList<Track>{found("Tributo a Luis Fonsi - Despacito", "Luis Fonsi", 230000),
                            found("Luis Fonsi - Despacito (Homenagem)", "Luis Fonsi", 230000)}
            << -1;
        QTest::newRow("de Hommage")
            << wanted("Du hast", "Rammstein", 234000) << QList<Track>{found("Rammstein - Du hast (Hommage)", "Rammstein", 235000)} << -1;
        QTest::newRow("ja トリビュート, ko 트리뷰트")
            << wanted("紅蓮華", "LiSA", 239000)
            << QList<Track>{found("LiSA「紅蓮華」トリビュート", "LiSA", 240000), found("LiSA - 紅蓮華 (트리뷰트)", "LiSA", 240000)} << -1;
    }
    void tributesAndCoverActs() { check(); }

    // Concert films and live albums named without "live": a venue, a DVD, a concert, an orchestra, with a
    // length beyond the studio one.
    void concertsWithoutLive_data() {
        columns();
        const Track hello = wanted("Hello", "Adele", 295000);
        // These run 10 to 23 seconds beyond the wanted 295. The markers are weaker than the word
        // "live", and the two accepted rows below show uploads of a similar excess that are the
        // right recording.
        const QList<Track> concerts{found("Adele - Hello (at the BBC)", "Adele", 312000),
                                    found("Adele - Hello @ Royal Albert Hall", "Adele", 318000),
                                    found("Hello - Adele [DVD]", "Adele", 309000),
                                    found("Adele - Hello (Symphonic Version)", "Adele", 305000)};
        QTest::newRow("no candidate is the recording") << hello << concerts << -1;
        QTest::newRow("the right one is among wrong versions")
            << hello << concerts + QList<Track>{found("Adele - Hello (Official Music Video)", "Adele", 296000)} << 4;
        // The name holds the same "at the" that marks a venue in the list above, and the upload is
        // 15 seconds longer. Words that belong to the artist's name have to be left out of the
        // search.
        QTest::newRow("the venue in the artist's name")
            << wanted("High Hopes", "Panic! At The Disco", 190000)
            << QList<Track>{found("Panic! At The Disco - High Hopes (Official Video)", "Panic! At The Disco", 205000)} << 0;
        // The song's own name resembles the orchestral marker and the upload is 10 seconds longer,
        // so a word that the wanted title has as well may not count against the upload.
        QTest::newRow("an orchestra in the wanted title")
            << wanted("Symphony (feat. Zara Larsson)", "Clean Bandit", 212000)
            << QList<Track>{found("Clean Bandit - Symphony feat. Zara Larsson [Official Video]", "Clean Bandit", 222000)} << 0;
        QTest::newRow("ru Олимпийский DVD, симфонический оркестр")
            << wanted("Искала", "Земфира", 214000)
            << QList<Track>{found("Земфира - Искала (Олимпийский, DVD)", "Земфира", 240000),
                            found("Земфира - Искала (с симфоническим оркестром)", "Земфира", 230000)}
            << -1;
        QTest::newRow("es en concierto, pt sinfônico")
            << wanted("Evidências", "Chitãozinho & Xororó", 282000)
            << QList<Track>{found("Chitãozinho & Xororó - Evidências (En Concierto)", "Chitãozinho & Xororó", 300000),
                            found("Chitãozinho & Xororó - Evidências (Sinfônico)", "Chitãozinho & Xororó", 295000)}
            << -1;
        QTest::newRow("de Konzert")
            << wanted("Du hast", "Rammstein", 234000) << QList<Track>{found("Rammstein - Du hast (Konzert Berlin)", "Rammstein", 262000)} << -1;
        QTest::newRow("ja コンサート, ko 콘서트")
            << wanted("紅蓮華", "LiSA", 239000)
            << QList<Track>{found("LiSA「紅蓮華」武道館コンサート", "LiSA", 262000), found("LiSA - 紅蓮華 (콘서트)", "LiSA", 258000)} << -1;
    }
    void concertsWithoutLive() { check(); }

    // Acoustic takes are other recordings; an acoustic take wanted is found among the plain ones.
    void acoustic_data() {
        columns();
        const Track shape = wanted("Shape of You", "Ed Sheeran", 233000);
        // Lengths 1 to 3 seconds off give no help. The third upload spells the word with an accent
        // in an otherwise English title, so the words of one language cannot be tied to the
        // language of the title.
        const QList<Track> acoustic{found("Ed Sheeran - Shape of You (Acoustic)", "Ed Sheeran", 236000),
                                    found("Shape of You [Acoustic Version]", "Ed Sheeran", 231000),
                                    found("Ed Sheeran - Shape Of You (Acústico)", "Ed Sheeran", 234000)};
        QTest::newRow("no candidate is the recording") << shape << acoustic << -1;
        QTest::newRow("the right one is among wrong versions")
            << shape << acoustic + QList<Track>{found("Ed Sheeran - Shape of You (Official Music Video)", "Ed Sheeran", 234000)} << 3;
        // With the note in the wanted title the plain recording, 3 seconds shorter, is the wrong
        // choice and the acoustic one has to win.
        QTest::newRow("acoustic wanted")
            << wanted("Shape of You - Acoustic", "Ed Sheeran", 236000)
            << QList<Track>{found("Ed Sheeran - Shape of You", "Ed Sheeran", 233000), found("Shape of You (Acoustic)", "Ed Sheeran", 236000)}
            << 1;
        // The word in the artist's name must not be read as a wish for an acoustic take. If it
        // were, the session at index 0 would fit the wish; it is also 17 seconds longer than
        // wanted.
        QTest::newRow("a band named after the kind")
            << wanted("Lochia", "Acoustic Alchemy", 301000)
            << QList<Track>{found("Acoustic Alchemy - Lochia (Acoustic Session)", "Jazz Vault", 318000),
                            found("Acoustic Alchemy - Lochia", "Jazz Vault", 302000)}
            << 1;
        QTest::newRow("ru акустика, de Akustik")
            << wanted("Искала", "Земфира", 214000)
            << QList<Track>{found("Земфира - Искала (акустика)", "Земфира", 214000), found("Земфира - Искала (Akustik)", "Земфира", 214000)}
            << -1;
        QTest::newRow("ja アコースティック, ko 어쿠스틱")
            << wanted("紅蓮華", "LiSA", 239000)
            << QList<Track>{found("LiSA「紅蓮華」アコースティック", "LiSA", 240000), found("LiSA - 紅蓮華 어쿠스틱 ver.", "LiSA", 240000)} << -1;
    }
    void acoustic() { check(); }

    // Another act whose name is a near-copy of the wanted one does not pass for it.
    void nearCopyArtists_data() {
        columns();
        const Track thunder = wanted("Thunderstruck", "AC/DC", 292000);
        // One name shares its first half with the wanted artist and the other its second half.
        // Title and length are identical, so a partial match of the name must not be enough.
        const QList<Track> others{found("Thunderstruck", "DC Talk", 292000), found("Thunderstruck", "AC Slater", 292000)};
        QTest::newRow("no candidate is the recording") << thunder << others << -1;
        QTest::newRow("the right one is among wrong versions")
            << thunder << others + QList<Track>{found("AC/DC - Thunderstruck (Official Video)", "AC/DC", 293000)} << 2;
        // Dropping the slash has to give the same name, while the two halves of it taken alone, as
        // in the rows above, must fail.
        QTest::newRow("the name spelt without its slash")
            << thunder << QList<Track>{found("Thunderstruck", "ACDC", 292000)} << 0;
        const Track uprising = wanted("Uprising", "Muse", 304000);
        // Four-letter names that keep two letters in place of four. In a short name that is too
        // little for a match, however well title and length fit.
        QTest::newRow("two letters of four")
            << uprising << QList<Track>{found("Uprising", "Moss", 304000), found("Uprising", "Mist", 304000)} << -1;
        // The near copy has the exact length and the right name is a second off with an extra word
        // behind it. One changed letter in three has to weigh more than both.
        QTest::newRow("a three-letter name one letter off")
            << wanted("Alive", "Sia", 263000)
            << QList<Track>{found("Alive", "Sid", 263000), found("Alive", "SIA Official", 264000)} << 1;
        // The Cyrillic name romanises to "splin", two small edits from the uploader's spelling.
        // That is about as large a difference as the short names above show, so the length of the
        // name has to enter the comparison.
        QTest::newRow("a romanised spelling of a six-letter name")
            << wanted("Выхода нет", "Сплин", 245000) << QList<Track>{found("Выхода нет", "Splean", 246000)} << 0;
    }
    void nearCopyArtists() { check(); }

    // Decorations uploads carry, in the seven languages, dropped so that the recording keeps its full title score.
    void uploadDecorations_data() {
        columns();
        const Track palette = wanted("Palette", "IU", 217000);
        // The version word sits inside or beside a lyric note: "Live 2017" in a second bracket,
        // "Sped Up" after a tag in front, "Acoustic Ver." ahead of script names. Dropping the note
        // must not take the version word along.
        const QList<Track> decoratedOthers{found("IU (아이유) - Palette (Color Coded Lyrics Han/Rom/Eng) [Live 2017]", "Kpop Lyrics", 219000),
                                           found("[Lyrics/가사] IU - Palette (Sped Up)", "Kpop Lyrics", 200000),
                                           found("IU - Palette (Acoustic Ver.) | Han_Rom_Eng", "Kpop Lyrics", 218000)};
        QTest::newRow("no candidate is the recording") << palette << decoratedOthers << -1;
        // The same style of note without a version word, in another order and with a slash between
        // the scripts. Index 3 is the size of the list above.
        QTest::newRow("the right one is among wrong versions")
            << palette
            << decoratedOthers + QList<Track>{found("IU (아이유) - Palette (Eng/Rom/Han Color Coded Lyrics/가사)", "Kpop Lyrics", 218000)}
            << 3;
        QTest::newRow("lyrics before the script names, underscores")
            << palette << QList<Track>{found("IU - Palette [Lyrics Han_Rom_Eng]", "Kpop Lyrics", 217500)} << 0;
        // The language alone in a bracket means that the song is sung in it, so the exact length
        // does not save that upload. With "Sub" behind it the language describes the subtitles,
        // and the upload is the recording.
        QTest::newRow("a language version is no lyric note")
            << wanted("Dynamite", "BTS", 199000)
            << QList<Track>{found("BTS - Dynamite (Español)", "BTS", 199000), found("BTS - Dynamite (Eng Sub)", "BTS", 199500)} << 1;
        // The underscore does the dash's work here, and both sides repeat their name in Hangul
        // inside a bracket. The repeats have to go before the title can score in full.
        QTest::newRow("_ between artist and title")
            << palette << QList<Track>{found("[MV] IU(아이유) _ Palette(팔레트)", "1theK", 218000)} << 0;
        QTest::newRow("_ without spaces") << palette << QList<Track>{found("IU_Palette", "KBS Music", 217000)} << 0;
        // A bare year says when the recording came out. The Live bracket with a year in the list
        // above shows that a year does not hide a version word beside it.
        QTest::newRow("year-only bracket") << wanted("Hello", "Adele", 295000)
                                           << QList<Track>{found("Adele - Hello (2015)", "Pop Archive", 296000)} << 0;
        QTest::newRow("es letra, video oficial")
            << wanted("Despacito", "Luis Fonsi", 229000)
            << QList<Track>{found("Luis Fonsi - Despacito (Video Oficial) (Letra)", "Latin Hits", 230000)} << 0;
        QTest::newRow("pt clipe oficial, legendado")
            << wanted("Evidências", "Chitãozinho & Xororó", 282000)
            << QList<Track>{found("Chitãozinho & Xororó - Evidências (Clipe Oficial) [Legendado]", "Sertanejo BR", 283000)} << 0;
        QTest::newRow("de offizielles Musikvideo, mit Songtext")
            << wanted("Du hast", "Rammstein", 234000)
            << QList<Track>{found("Rammstein - Du Hast (Offizielles Musikvideo) (mit Songtext)", "Metal Archiv", 235000)} << 0;
        QTest::newRow("ru аудио, текст песни")
            << wanted("Группа крови", "Кино", 286000)
            << QList<Track>{found("Кино - Группа крови (аудио) [текст песни]", "Русский рок", 287000)} << 0;
        QTest::newRow("ja リリックビデオ")
            << wanted("夜に駆ける", "YOASOBI", 261000)
            << QList<Track>{found("YOASOBI「夜に駆ける」リリックビデオ", "J-Pop Lyrics", 261500)} << 0;
        QTest::newRow("ko 공식, Full HD, HQ Audio")
            << palette << QList<Track>{found("IU - Palette (공식) [Full HD 1080p] (HQ Audio)", "Kpop Archive", 217000)} << 0;
        QTest::newRow("es remasterizado")
            << wanted("Bohemian Rhapsody", "Queen", 354000)
            << QList<Track>{found("Queen - Bohemian Rhapsody (Remasterizado 2011)", "Rock Clásico", 355000)} << 0;
    }
    void uploadDecorations() {
        // The pick is tested first. A failure inside check() is recorded there and does not leave
        // this slot, so the title score below is looked at in that case too.
        check();
        // Dropped, not merely outweighed: the recording keeps the whole title score.
        QFETCH(Track, track);
        // Read again because the variables in check() are local to it; both reads see the same
        // current row.
        QFETCH(QList<Track>, candidates);
        QFETCH(int, expected);
        // Scores the expected candidate, not the one picked. Rows that expect -1 have no such
        // candidate, and the test on expected keeps -1 from being used as an index. QCOMPARE
        // compares doubles with a small tolerance, so rounding does not fail the row.
        if (expected >= 0) QCOMPARE(FallbackScorer::score(track, candidates[expected]).titleScore, 1.0);
    }

    // A name in kanji against its romanised spelling, compared through the kanji's reading.
    void kanjiReadings_data() {
        columns();
        const Track firstLove = wanted("First Love", "Hikaru Utada", 259000);
        // One upload is by another artist in kanji, one is the right artist but live, and one is a
        // cover of exactly the wanted length. A match through the reading must not override the
        // version words.
        const QList<Track> others{found("First Love", "中島みゆき", 262000), found("宇多田ヒカル - First Love (Live)", "Fan Archive", 275000),
                                  found("First Love (cover)", "歌い手チャンネル", 259000)};
        QTest::newRow("no candidate is the recording") << firstLove << others << -1;
        // The name in the two scripts is also in opposite order, family name first in the upload.
        // At 2.5 seconds off the length is not exact, so the reading has to carry the artist.
        QTest::newRow("the right one is among wrong versions")
            << firstLove << others + QList<Track>{found("First Love", "宇多田ヒカル", 261500)} << 3;
        // The uploader's spelling doubles a vowel, so the reading has to be compared with some
        // tolerance, as the kana names above are.
        QTest::newRow("kanji wanted, a romanised spelling found")
            << wanted("丸の内サディスティック", "椎名林檎", 236000)
            << QList<Track>{found("丸の内サディスティック", "Sheena Ringo", 239000)} << 0;
        QTest::newRow("a band's name in kanji")
            << wanted("群青日和", "Tokyo Jihen", 228000) << QList<Track>{found("群青日和", "東京事変", 231000)} << 0;
    }
    void kanjiReadings() {
        // Has to come before check(), whose rows count on the dictionary and would be reported as
        // failures without it. QSKIP returns from the slot, and as the slot runs once per row,
        // each row is reported as skipped.
        if (!kanjireading::available()) QSKIP("no kanji dictionary on this system (libkakasi and kakasi-dic)");
        check();
    }

    // Without a reading that joins them, a kanji name and a romanised one are not rejected on the artist
    // alone when the title and the length match exactly.
    void kanjiWithoutReading_data() {
        columns();
        const Track lemon = wanted("Lemon", "Kenshi Yonezu", 255000);
        // Three ways to fall short: a length 7 seconds off, a cover note at the exact length, and
        // a different kanji name inside the title at the exact length. The leniency for an unread
        // uploader must not reach any of them.
        const QList<Track> others{found("Lemon", "菅田将暉", 262000), found("Lemon (Cover)", "歌ってみたチャンネル", 255000),
                                  found("菅田将暉 - Lemon", "邦楽アーカイブ", 255000)};
        QTest::newRow("no candidate is the recording") << lemon << others << -1;
        // 400 ms off counts as an exact length. The row at the end of this table refuses the same
        // upload at 4 seconds, so the limit has to lie between the two.
        QTest::newRow("the right one is among wrong versions")
            << lemon << others + QList<Track>{found("Lemon", "米津玄師", 255400)} << 3;
        // The same case with the scripts exchanged: the leniency has to work whichever side is in
        // kanji.
        QTest::newRow("kanji wanted, the romanised uploader")
            << wanted("Lemon", "米津玄師", 255000) << QList<Track>{found("Lemon", "Kenshi Yonezu", 255200)} << 0;
        QTest::newRow("a few seconds off is not exact")
            << lemon << QList<Track>{found("Lemon", "米津玄師", 259000)} << -1;
    }
    // Has no skip, unlike the test before it, so these rows have to hold with or without a kanji
    // dictionary.
    void kanjiWithoutReading() { check(); }

    // Revised Romanization with the sound changes inside a word; Hepburn with small kana and sokuon.
    void romanizer_data() {
        // Two text columns of its own in place of columns(), since this table tests the romanizer
        // directly and has no tracks to choose from.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("latin");
        // Syllables taken one by one would give "han-guk-eo". The final consonant moves over to
        // the next syllable, which starts with a vowel, and is written g there.
        QTest::newRow("linking") << "한국어" << "hangugeo";
        // The n at the end of the first syllable meets the liquid that starts the second and both
        // become l, so "sin" and "ra" give "silla". The next two rows turn r into n after ng, and
        // k into ng before m.
        QTest::newRow("liquid") << "신라" << "silla";
        QTest::newRow("ㄹ after ㅇ") << "종로" << "jongno";
        QTest::newRow("nasal") << "국물" << "gungmul";
        // A final t sound before i becomes ch, so "gat" and "i" give "gachi" instead of "gati".
        QTest::newRow("palatal") << "같이" << "gachi";
        // The h merges with its neighbour into an aspirated consonant from either side: h before d
        // gives t in the first word, and k before h gives a single k in the second.
        QTest::newRow("aspirated") << "좋다 축하" << "jota chuka";
        // The consonant links inside the first word, "sageon" and "ui" giving "sageonui", and the
        // space between the words stays in the result.
        QTest::newRow("words") << "사건의 지평선" << "sageonui jipyeongseon";
        // The small tsu doubles the consonant that follows it, giving "chotto", a small ya or yu
        // joins the kana before it, and the long mark leaves no letter behind.
        QTest::newRow("hiragana digraphs and sokuon") << "ちょっと きゃりーぱみゅぱみゅ" << "chotto kyaripamyupamyu";
        // Long o and long u shrink to one letter, so "toukyou" gives "tokyo" and "ryuusei" gives
        // "ryusei". The pairs ei and ii stay, as "okii" shows.
        QTest::newRow("long vowels") << "とうきょう りゅうせい おおきい" << "tokyo ryusei okii";
        // Small vowels replace the vowel of the kana before them: te with a small i gives "ti", fu
        // with a small a gives "fa". Before ch the small tsu becomes t, hence "matchi" and not
        // "macchi".
        QTest::newRow("katakana extensions") << "ティファニー ヴァイオリン シェフ マッチ" << "tifani vaiorin shefu matchi";
        // In half-width text the voicing mark is a character of its own after the kana, so ka and
        // the mark have to be joined before they can give "ga".
        QTest::newRow("half-width katakana") << "ｶﾞﾝﾀﾞﾑ" << "gandamu";
        // One letter may give two, as in "zh". Capitals come out in lower case, and the comma and
        // the space are kept.
        QTest::newRow("cyrillic") << "Жуки, Земфира" << "zhuki, zemfira";
        // Kanji pass through unchanged and the Latin letters beside them are lowered, so a mixed
        // name comes out half romanised.
        QTest::newRow("other scripts kept") << "凛として時雨 TK" << "凛toshite時雨 tk";
    }
    void romanizer() {
        QFETCH(QString, text);
        QFETCH(QString, latin);
        QCOMPARE(romanizer::romanize(text), latin);
    }
};

QTEST_GUILESS_MAIN(FallbackScorerTest)
#include "tst_fallback_scorer.moc"

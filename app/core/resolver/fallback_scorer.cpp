// How well a search result stands for the wanted track (FallbackScorer of audio_fallback_resolver.h).
#include "audio_fallback_resolver.h"

#include "core/resolver/kanji_reading.h"
#include "core/resolver/romanizer.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <vector>

namespace sorvane {
namespace {

// A wanted name must be this close to a guest's for the guest to count as credited.
constexpr double kGuestMatch = 0.7;
// The uploader is the wanted artist: its "cover" or arrangement is that artist's own recording.
constexpr double kOwnChannel = 0.9;
constexpr double kOtherKindPenalty = 0.4;
constexpr double kMissingKindPenalty = 0.15;
constexpr double kOtherEditPenalty = 0.25;
// A concert take runs longer than the studio one (applause, intros): a venue or a concert film named
// without the word "live" counts as live only when the candidate is at least this much longer.
constexpr qint64 kConcertExtraMs = 3000;
// A title and a duration this close stand for the recording even when the artist is written in another
// script that no reading confirms.
constexpr qint64 kExactDurationMs = 1000;

QRegularExpression re(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

int editDistance(QStringView a, QStringView b) {
    thread_local std::vector<int> row;
    row.resize(static_cast<size_t>(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[static_cast<size_t>(j)];
            row[static_cast<size_t>(j)] =
                std::min({above + 1, row[static_cast<size_t>(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// A normalised text and its distinct words (as offsets into it), split once for every comparison.
struct Words {
    QString text;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 8> words;

    explicit Words(QString normalized = {}) : text(std::move(normalized)) {
        const QStringView view(text);
        qsizetype start = 0;
        while (start < view.size()) {
            qsizetype end = view.indexOf(QLatin1Char(' '), start);
            if (end < 0) end = view.size();
            if (end > start && !contains(view.mid(start, end - start))) words.append({start, end - start});
            start = end + 1;
        }
    }
    QStringView word(qsizetype i) const { return QStringView(text).mid(words[i].first, words[i].second); }
    bool contains(QStringView w) const {
        for (qsizetype i = 0; i < words.size(); ++i)
            if (word(i) == w) return true;
        return false;
    }
};

double plainSimilarity(const Words& a, const Words& b) {
    if (a.text.isEmpty() || b.text.isEmpty()) return 0.0;
    if (a.text == b.text) return 1.0;
    qsizetype common = 0;
    for (qsizetype i = 0; i < a.words.size(); ++i)
        if (b.contains(a.word(i))) ++common;
    const double dice = 2.0 * static_cast<double>(common) / static_cast<double>(a.words.size() + b.words.size());
    const double longest = static_cast<double>(std::max(a.text.size(), b.text.size()));
    const double edit = 1.0 - static_cast<double>(editDistance(a.text, b.text)) / longest;
    return std::max(dice, edit);
}

QString squashed(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

// Two artist names: spacing and punctuation do not count ("AC DC", "ACDC"), either word order of a
// two-word name (romanised Japanese names come in both), and a spelling differs by at most a third of its
// letters, none in a name of three, so that a near-copy of a short name ("Muse", "Mist") is another act.
double nameSimilarity(const Words& a, const Words& b) {
    if (a.text.isEmpty() || b.text.isEmpty()) return 0.0;
    if (a.text == b.text) return 1.0;
    const QString sa = squashed(a.text);
    const QString sb = squashed(b.text);
    if (sa == sb) return 1.0;
    qsizetype common = 0;
    for (qsizetype i = 0; i < a.words.size(); ++i)
        if (b.contains(a.word(i))) ++common;
    const double dice = 2.0 * static_cast<double>(common) / static_cast<double>(a.words.size() + b.words.size());
    int distance = editDistance(sa, sb);
    if (b.words.size() == 2) distance = std::min(distance, editDistance(sa, b.word(1).toString() + b.word(0).toString()));
    if (a.words.size() == 2) distance = std::min(distance, editDistance(a.word(1).toString() + a.word(0).toString(), sb));
    const qsizetype longest = std::max(sa.size(), sb.size());
    const bool near = longest <= 3 ? distance == 0 : 3 * distance <= longest;
    const double edit = near ? 1.0 - static_cast<double>(distance) / static_cast<double>(longest) : 0.0;
    return std::max(dice, edit);
}

// A text compared in its own letters and, where it has letters of a romanised script, in Latin ones.
struct Form {
    Words plain;
    std::optional<Words> latin;  // none when the text has nothing to romanise
};

Form formOf(const QString& text) {
    Form form{Words(FallbackScorer::normalize(text)), std::nullopt};
    // Romanised before normalising: decomposition splits Hangul syllables and kana voicing marks.
    std::optional<QString> latin;
    if (kanjireading::hasKanji(text)) latin = kanjireading::romanize(text);
    if (!latin && romanizer::hasRomanizable(text)) latin = romanizer::romanize(text);
    if (latin) {
        QString normalized = FallbackScorer::normalize(*latin);
        if (normalized != form.plain.text) form.latin.emplace(std::move(normalized));
    }
    return form;
}

enum class Compare { titles, names };

double formSimilarity(const Form& a, const Form& b, Compare how = Compare::titles) {
    const auto similar = how == Compare::names ? nameSimilarity : plainSimilarity;
    double best = similar(a.plain, b.plain);
    if (best < 1.0 && (a.latin || b.latin)) best = std::max(best, similar(a.latin ? *a.latin : a.plain, b.latin ? *b.latin : b.plain));
    return best;
}

double bestSimilarity(const QList<Form>& a, const QList<Form>& b, Compare how = Compare::names) {
    double best = 0.0;
    for (const Form& x : a)
        for (const Form& y : b) {
            best = std::max(best, formSimilarity(x, y, how));
            if (best >= 1.0) return best;
        }
    return best;
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
}

// Cheap guards that spare a regular expression most texts cannot match.
bool containsAny(QStringView text, std::initializer_list<QStringView> words) {
    return std::any_of(words.begin(), words.end(), [&](QStringView w) { return text.contains(w, Qt::CaseInsensitive); });
}

bool isLatinOnly(const QString& text) {
    for (const QChar ch : text)
        if (ch.isLetter() && ch.script() != QChar::Script_Latin) return false;
    return true;
}
bool hasLetters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetter(); });
}

// "윤하(YOUNHA)", "夜に駆ける (Yoru ni Kakeru)", "TK from 凛として時雨": one name or title written in two
// scripts, or with its act, gives each part as well.
QStringList bothWays(const QString& text) {
    if (isAscii(text)) return {};
    static const QRegularExpression paren(QStringLiteral("^(.*?)\\s*[(\\[]([^)\\]]+)[)\\]]\\s*$"));
    static const QRegularExpression from = re(QStringLiteral("^(.+?)\\s+from\\s+(.+)$"));
    for (const QRegularExpression* pattern : {&paren, &from}) {
        const QRegularExpressionMatch m = pattern->match(text);
        if (!m.hasMatch()) continue;
        const QString a = m.captured(1).trimmed();
        const QString b = m.captured(2).trimmed();
        if (hasLetters(a) && hasLetters(b) && isLatinOnly(a) != isLatinOnly(b)) return {a, b};
    }
    return {};
}

// Full-width forms to their plain ones, lenticular brackets to square ones.
QString unifyDelimiters(const QString& text) {
    if (isAscii(text)) return text;
    QString out = text;
    // Full-width bars and slashes part artist from title even without spaces round them.
    out.replace(QChar(0xFF5C), QStringLiteral(" | ")).replace(QChar(0xFF0F), QStringLiteral(" / "));
    out = out.normalized(QString::NormalizationForm_KC);
    for (QChar& ch : out) {
        switch (ch.unicode()) {
        case 0x3010: case 0x3014: case 0x3016: ch = QLatin1Char('['); break;  // 【 〔 〖
        case 0x3011: case 0x3015: case 0x3017: ch = QLatin1Char(']'); break;  // 】 〕 〗
        default: break;
        }
    }
    return out;
}

// A slash inside a word joins one name ("AC/DC"), whose halves are other acts; between a name and its
// spelling in another script ("ナナヲアカリ/Nanawoakari") it parts two ways of writing it.
QString joinSlashedNames(QString text) {
    static const QRegularExpression slashed(QStringLiteral("([^\\s/]+)/([^\\s/]+)"));
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = slashed.match(text, from);
        if (!m.hasMatch()) break;
        const bool oneScript = isLatinOnly(m.captured(1)) == isLatinOnly(m.captured(2));
        text.replace(m.capturedStart(2) - 1, 1, oneScript ? QString() : QStringLiteral(" / "));
        from = oneScript ? m.capturedStart(1) : m.capturedStart(2) + 2;
    }
    return text;
}

// The names in an artist text as written.
QStringList splitNames(const QString& artist) {
    static const QRegularExpression topic = re(QStringLiteral("\\s*-\\s*topic\\s*$|\\s*vevo\\s*$|\\s+official\\s*$"));
    static const QRegularExpression glue = re(
        QStringLiteral("\\s*(?:,|&|;|/|\\+|、|\\bfeat\\.?|\\bft\\.?|\\bfeaturing\\b|\\s+x\\s+|\\s+and\\s+|\\s+и\\s+|\\s+vs\\.?\\s+)\\s*"));
    QString text = artist.contains(QLatin1Char('/')) ? joinSlashedNames(artist) : artist;
    if (containsAny(text, {u"topic", u"vevo", u"official"})) text.remove(topic);
    text = text.trimmed();
    QStringList names;
    auto add = [&](const QString& name) {
        const QString trimmed = name.trimmed();
        if (!FallbackScorer::normalize(trimmed).isEmpty() && !names.contains(trimmed)) names << trimmed;
    };
    add(text);
    const bool glued = std::any_of(text.begin(), text.end(), [](QChar ch) { return QStringView(u",&;/+、").contains(ch); }) ||
                       containsAny(text, {u"feat", u"ft", u" x ", u" and ", u" и ", u" vs"});
    for (const QString& part : glued ? text.split(glue, Qt::SkipEmptyParts) : QStringList{text}) {
        add(part);
        for (const QString& way : bothWays(part.trimmed())) add(way);
    }
    return names;
}

// Featured names in a text: "(feat. B)", "[ft. B & C]", "feat. B", "(with B)".
QStringList featuredNames(const QString& text) {
    static const QRegularExpression feat =
        re(QStringLiteral("(?:^|[\\s(\\[{])(?:feat\\.?|ft\\.?|featuring|при уч\\.?)\\s+([^)\\]}|]+)|[(\\[]with\\s+([^)\\]]+)[)\\]]"));
    QStringList names;
    if (!containsAny(text, {u"feat", u"ft", u"при уч", u"with"})) return names;
    auto it = feat.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        for (const QString& name : splitNames(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)))
            if (!names.contains(name)) names << name;
    }
    return names;
}

QList<Form> formsOf(const QStringList& texts) {
    QList<Form> forms;
    forms.reserve(texts.size());
    for (const QString& text : texts) {
        Form form = formOf(text);
        if (!form.plain.text.isEmpty()) forms << std::move(form);
    }
    return forms;
}

// Removes every bracketed part whose content matches `content`.
void dropBrackets(QString& text, const QRegularExpression& content) {
    static const QRegularExpression bracket(QStringLiteral("[(\\[{]([^)\\]}]*)[)\\]}]"));
    if (!std::any_of(text.begin(), text.end(), [](QChar ch) { return ch == u'(' || ch == u'[' || ch == u'{'; })) return;
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = bracket.match(text, from);
        if (!m.hasMatch()) break;
        if (content.match(m.captured(1)).hasMatch()) {
            text.remove(m.capturedStart(), m.capturedLength());
            from = m.capturedStart();
        } else {
            from = m.capturedEnd();
        }
    }
}

// The index of the last " - ", " | ", " / " or " ~ " mark (spaces round it), or -1.
qsizetype lastSeparator(const QString& text) {
    for (qsizetype i = text.size() - 2; i >= 1; --i) {
        const char16_t c = text[i].unicode();
        const bool mark = c == u'-' || c == 0x2013 || c == 0x2014 || c == u'|' || c == u'/' || c == u'~';
        if (mark && text[i - 1].isSpace() && text[i + 1].isSpace()) return i;
    }
    return -1;
}

// Edits and arrangements a title names beside the song: left out when comparing titles.
const QRegularExpression& editDecoration() {
    static const QRegularExpression pattern = re(QStringLiteral(
        "^\\s*(?:radio\\s+(?:edit|version|mix|cut)|extended(?:\\s+(?:mix|version|edit|cut))?|club\\s+mix|"
        "original(?:\\s+(?:mix|version))?|full(?:\\s+(?:version|ver\\.?|size|length|song))?|"
        "tv\\s*(?:size|ver(?:sion|\\.)?|edit)|tvサイズ|フル(?:\\s*(?:ver\\.?|バージョン|サイズ))?|"
        "fingerstyle(?:\\s+guitar)?(?:\\s+cover)?|guitar\\s+fingerstyle)\\s*$"));
    return pattern;
}

// The title as compared: decoration, named edits and arrangements dropped.
QString comparableTitle(QString out) {
    dropBrackets(out, editDecoration());
    // "Song - Radio Edit", "Song | Fingerstyle Guitar".
    if (const qsizetype at = lastSeparator(out); at > 0 && editDecoration().match(out.mid(at + 1)).hasMatch()) out.truncate(at);
    return out.simplified();
}

// The forms a title is compared in: as written and, when written in two scripts, each of them.
QList<Form> titleForms(const QString& title) {
    const QString comparable = comparableTitle(FallbackScorer::cleanTitle(title));
    QStringList texts{comparable};
    texts += bothWays(comparable);
    return formsOf(texts);
}

// An artist read out of a title: its decoration dropped ("Artist (Lyrics)", "米津玄師 MV").
QString artistFromClean(QString out) {
    static const QRegularExpression trailing =
        re(QStringLiteral("(?:^|\\s+)(?:official\\s+)?(?:mv|m/v|pv|music\\s+video|lyrics?(?:\\s+video)?|audio|video)\\s*$"));
    if (containsAny(out, {u"mv", u"m/v", u"pv", u"video", u"lyric", u"audio"})) out.remove(trailing);
    return out.trimmed();
}

// A concert film or live album named without the word "live": a venue ("at Wembley", "@ the O2" in
// brackets or after a separator), a DVD, a concert, a symphonic arrangement.
bool concertMarked(const QString& text) {
    static const QRegularExpression concert = re(QStringLiteral(
        "\\bdvd\\b|\\bblu-?ray\\b|\\bconcert\\b|\\bkonzert\\b|\\ben\\s+concierto\\b|\\bem\\s+concerto\\b|"
        "\\bsymphon(?:ic|y)\\b|\\borchestra\\b|\\bsinf[oóô]nic[oa]\\b|\\bsinfonisch|\\bсимфони|\\bоркестр|"
        "コンサート|公演|オーケストラ|콘서트|공연|오케스트라|"
        "[(\\[]\\s*(?:@|at\\s)|(?:^|\\s)@\\s*\\S|\\s[-–—|~]\\s+(?:@|at\\s)"));
    return concert.match(text).hasMatch();
}

// Version kinds an uploader's name tells: a concert or radio session channel, a cover channel.
QSet<QString> uploaderKinds(const QString& uploader) {
    static const QList<QPair<QString, QRegularExpression>> kinds{
        {QStringLiteral("live"),
         re(QStringLiteral("\\blive\\s*$|\\blive\\s+(?:at|from|on|in|sessions?)\\b|\\bbbc\\b|\\bradio\\s*\\d+\\b|\\blive\\s+lounge\\b|"
                           "\\btiny\\s+desk\\b|\\bkexp\\b|\\bsessions?\\s*$|\\bunplugged\\b|\\bконцерт"))},
        {QStringLiteral("cover"), re(QStringLiteral("\\bcovers?\\s*$|\\bкаверы?\\s*$"))},
        {QStringLiteral("karaoke"), re(QStringLiteral("\\bkaraoke\\b|\\bкараоке"))},
        {QStringLiteral("speed"), re(QStringLiteral("\\bnightcore|\\bdaycore|\\bsped\\s*up\\b|\\bslowed\\b"))},
        {QStringLiteral("tribute"), re(QStringLiteral("\\btribut|\\bтрибьют|\\bcover\\s+band\\b|\\bкавер[- ]?групп|トリビュート|트리뷰트"))},
        {QStringLiteral("reaction"), re(QStringLiteral("\\breact(?:s|ion|ions)\\b|\\breacciona|\\breage\\b|\\bреакци|リアクション|리액션"))},
        {QStringLiteral("spatial"), re(QStringLiteral("(?<![\\p{L}\\d])(?:8|16)\\s*[dд](?![\\p{L}\\d])"))},
        {QStringLiteral("instrumental"), re(QStringLiteral("\\binstrumentals\\s*$|\\bbacking\\s+tracks?\\b|\\bминусовки\\b"))},
        {QStringLiteral("acapella"), re(QStringLiteral("\\bacapellas?\\b|\\ba\\s+cappellas?\\b|\\bvocals?\\s+only\\b"))},
    };
    QSet<QString> found;
    for (const auto& [kind, pattern] : kinds)
        if (pattern.match(uploader).hasMatch()) found.insert(kind);
    return found;
}

// What the scoring needs of the wanted track, kept for the candidates that follow it.
struct Wanted {
    QString key;
    QList<Form> titles;
    QList<Form> artists;  // credited: the artist text and the title's featured names
    QSet<QString> kinds;
    QSet<QString> artistKinds;  // kinds the artist's own name reads as (the band "Live")
    QString edit;
    bool concert = false;       // a venue or concert named in its title, album or artist ("Panic! at the Disco")
    bool nameHasKinds = false;  // the artist's name reads as a version kind
    bool kanjiArtist = false;
    bool latinArtist = false;
};

const Wanted& prepared(const Track& track) {
    thread_local Wanted wanted;
    QString key = track.title + QChar(0x1F) + track.artist + QChar(0x1F) + track.album;
    if (wanted.key == key && !key.isEmpty()) return wanted;
    wanted.key = std::move(key);
    const QString title = unifyDelimiters(track.title);
    wanted.titles = titleForms(title);
    QStringList names = splitNames(track.artist);
    for (const QString& name : featuredNames(title))
        if (!names.contains(name)) names << name;
    wanted.artists = formsOf(names);
    wanted.kinds = FallbackScorer::versionKinds(title + QLatin1Char(' ') + track.album);
    wanted.artistKinds = uploaderKinds(track.artist);
    wanted.edit = FallbackScorer::editKind(title);
    wanted.concert = concertMarked(title + QLatin1Char(' ') + track.album) || concertMarked(track.artist);
    wanted.nameHasKinds = !track.artist.isEmpty() && !FallbackScorer::versionKinds(track.artist).isEmpty();
    wanted.kanjiArtist = kanjireading::hasKanji(track.artist);
    wanted.latinArtist = hasLetters(track.artist) && isLatinOnly(track.artist);
    return wanted;
}

}  // namespace

QString FallbackScorer::normalize(const QString& text) {
    // Most titles are plain ASCII: no case folding tables and no decomposition needed.
    const bool ascii = isAscii(text);
    const QString decomposed = ascii ? text : text.toLower().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    bool space = true;
    for (const QChar ch : decomposed) {
        char16_t c = ch.unicode();
        if (ascii && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
        if (c == u'\'' || c == 0x2019) continue;  // "don't" and "dont" alike
        if (!ascii && ch.category() == QChar::Mark_NonSpacing) continue;
        if (ascii ? ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) : ch.isLetterOrNumber()) {
            out += QChar(c);
            space = false;
        } else if (!space) {
            out += QLatin1Char(' ');
            space = true;
        }
    }
    if (out.endsWith(QLatin1Char(' '))) out.chop(1);
    return out;
}

QString FallbackScorer::transliterate(const QString& text) { return romanizer::romanize(text); }

double FallbackScorer::similarity(const QString& a, const QString& b) { return formSimilarity(formOf(a), formOf(b)); }

QString FallbackScorer::cleanTitle(const QString& title) {
    static const QRegularExpression noise = re(QStringLiteral(
        "^\\s*(?:official(?:\\s+(?:music|hd|4k))?(?:\\s+(?:video|audio|lyric\\s+video|visuali[sz]er|clip|mv))?|"
        "(?:official\\s+|romaji\\s+|romani[sz]ed\\s+|(?:han|rom|eng|kan)(?:\\s*/\\s*(?:han|rom|eng|kan))*\\s+)?lyrics?(?:\\s+video)?|audio|video|clip|hd|hq|4k|mv|m/v|pv|visuali[sz]er|explicit|clean|"
        "(?:official\\s+)?music\\s+video|(?:4k|hd|hq|1080p|60\\s*fps)\\s+(?:upgrade|remaster(?:ed)?|version|video|quality)|"
        "(?:\\d{4}\\s+)?(?:digital(?:ly)?\\s+)?remaster(?:ed)?(?:\\s+version)?(?:\\s+\\d{4})?|"
        "remaster(?:ed)?\\s+in\\s+\\S+|(?:\\S+\\s+)*free\\s+(?:dl|download)|"
        "премьера(?:\\s+клипа)?|официальн\\S*(?:\\s+\\S+)?|клип|текст|(?:с\\s+)?текст(?:ом)?(?:\\s+песни)?|"
        "公式\\S*|ミュージック\\s*ビデオ|歌詞(?:付き)?|뮤직\\s*비디오|가사|"
        // Lyric and subtitle notes in any order and with any separator: "Color Coded Lyrics Han_Rom_Eng";
        // a language named alone ("(English)") is a language version and stays.
        "(?=.*?(?:lyric|letra|sub|colou?r|legendad|tradu|перевод|текст|가사|歌詞|字幕|\\b(?:han|rom|kan|eng)\\b))(?:%1)(?:[\\s/_|,&+\\-]+(?:%1))*|"
        "(?:19|20)\\d{2}|"
        "(?:v[ií]deo(?:clip)?|clipe?|[aá]udio)\\s+oficial|oficial\\s+(?:v[ií]deo|[aá]udio)|videoclipe?(?:\\s+oficial)?|"
        "offizielle[sr]?\\s+(?:musik)?(?:video|audio)|(?:offizielles\\s+)?musikvideo|(?:mit\\s+)?songtext|(?:con|com)\\s+letras?|"
        "v[ií]deo\\s+(?:l[ií]rico|co[mn]\\s+letra)|lyric\\s+video|リリック\\s*ビデオ|オフィシャル\\S*(?:\\s*(?:ビデオ|mv))?|歌詞動画|"
        "공식\\S*|뮤비|(?:официальное\\s+)?(?:аудио|видео(?:клип)?)|лирик\\s*видео|"
        "(?:full\\s+)?u?hd(?:\\s*(?:1080|720|2160)p)?|(?:1080|720|2160)p|4k(?:\\s*60\\s*fps)?|(?:hq|hd)\\s+audio|high\\s+quality|"
        "remasteri[sz]ad[oa](?:\\s+\\d{4})?|remastered\\s+audio|ремастер\\S*|リマスター\\S*|리마스터\\S*|"
        "(?:feat\\.?|ft\\.?|featuring|with|prod\\.?|prod\\.?\\s+by|produced\\s+by|при уч\\.?)\\s+.*)\\s*$")
                                                   .arg(QStringLiteral(
                                                       "colou?r\\s*coded|lyrics?|letras?|han|hangul|rom|romaji|romani[sz](?:ed|ation)|eng|english|"
                                                       "kan|kanji|jpn|esp|espa[nñ]ol|pt(?:-?br)?|sub(?:s|titles|titulado)?|legendad[oa]|"
                                                       "tradu[cç][aã]o|traducci[oó]n|перевод|текст|가사|歌詞|한글|日本語字幕")));
    static const QRegularExpression trailingFeat = re(QStringLiteral("\\s(?:feat\\.?|ft\\.?|featuring)\\s.*$"));
    QString out = unifyDelimiters(title);
    // Drop decoration in brackets; keep what tells versions apart ("(Live)", "(X Remix)").
    dropBrackets(out, noise);
    if (containsAny(out, {u"feat", u"ft"})) out.remove(trailingFeat);
    // "Song - Remastered 2011", "Song | Official Video".
    for (const QString& separator : {QStringLiteral(" | "), QStringLiteral(" - "), QStringLiteral(" – "), QStringLiteral(" — "), QStringLiteral(" _ ")}) {
        const qsizetype at = out.lastIndexOf(separator);
        if (at > 0 && noise.match(out.mid(at + separator.size())).hasMatch()) out.truncate(at);
    }
    return out.simplified();
}

QStringList FallbackScorer::artistNames(const QString& artist) {
    QStringList names;
    for (const QString& name : splitNames(artist)) {
        const QString normalized = normalize(name);
        if (!names.contains(normalized)) names << normalized;
    }
    return names;
}

QSet<QString> FallbackScorer::versionKinds(const QString& text) {
    static const QList<QPair<QString, QRegularExpression>> kinds{
        {QStringLiteral("live"),
         re(QStringLiteral("\\blive\\b|\\bконцерт|живое выступление|\\bлайв\\b|\\bвживую\\b|\\ben vivo\\b|\\bao vivo\\b|"
                           "\\ben directo\\b|\\bunplugged\\b|ライブ|라이브"))},
        {QStringLiteral("cover"), re(QStringLiteral("\\bcover\\b|\\bкавер|歌ってみた|弾いてみた|叩いてみた|カバー|커버"))},
        {QStringLiteral("remix"), re(QStringLiteral("\\bremix\\b|\\brmx\\b|\\bремикс|\\bmashup\\b|\\bbootleg\\b|リミックス|리믹스"))},
        {QStringLiteral("karaoke"), re(QStringLiteral("\\bkaraoke\\b|\\bкараоке|\\bминусовка|カラオケ|노래방"))},
        {QStringLiteral("speed"),
         re(QStringLiteral("\\bsped\\s*up\\b|\\bspeed\\s*up\\b|\\bnightcore\\b|\\bdaycore\\b|\\bslowed\\b|\\bускорен|\\bзамедлен|"
                           "\\bacelerad[oa]\\b|\\bralentizad[oa]\\b|\\bdesacelerad[oa]\\b|\\bbeschleunigt|\\bverlangsamt|"
                           "\\b\\d+(?:[.,]\\d+)?\\s*x\\s+speed\\b|スピードアップ|スロー\\s*(?:ver|バージョン)|倍速|배속|나이트코어"))},
        {QStringLiteral("spatial"), re(QStringLiteral("(?<![\\p{L}\\d])(?:8|9|10|12|16|24|32)\\s*[dд](?![\\p{L}\\d])"))},
        {QStringLiteral("instrumental"),
         re(QStringLiteral("\\binstrumental\\b|\\bинструментал|\\bминус\\b|\\bbacking track\\b|\\binst\\b|\\boff\\s*vocal\\b|"
                           "オフボーカル|반주|\\bplayback\\b|\\bpista\\b|\\bminus\\s*one\\b|\\bsin\\s+voz\\b|\\bsem\\s+voz\\b|"
                           "\\bsem\\s+vocal\\b|\\bohne\\s+gesang\\b|\\bbeat\\s+only\\b|\\bбез\\s+(?:вокала|голоса|слов)\\b|"
                           "インスト|伴奏|인스트"))},
        {QStringLiteral("acapella"),
         re(QStringLiteral("\\ba\\s*cap+el+a\\b|\\bvocals?\\s+only\\b|\\bonly\\s+vocals?\\b|\\bisolated\\s+vocals?\\b|"
                           "\\bmr\\s*(?:removed|제거)|\\bакапелл|\\bа\\s*капелл|\\bsolo\\s+voz\\b|\\bs[oó]\\s+voz\\b|\\bnur\\s+gesang\\b|"
                           "アカペラ|아카펠라|보컬만"))},
        {QStringLiteral("reaction"),
         re(QStringLiteral("\\breact(?:s|ion|ions|ing)\\b|\\breacci[oó]n\\b|\\breaccionando\\b|\\breagindo\\b|\\brea[cç][aã]o\\b|"
                           "\\breagiert\\b|\\breaktion\\b|\\bреакци|\\bреагиру|リアクション|反応|리액션|반응|"
                           "\\bfirst\\s+time\\s+(?:hearing|listening|reacting)\\b|\\bслушаю\\s+впервые|\\bвпервые\\s+(?:слушаю|слышу)|"
                           "\\bprimera\\s+vez\\s+(?:escuchando|oyendo|que\\s+escucho)\\b|\\bprimeira\\s+vez\\s+(?:ouvindo|escutando)\\b|"
                           "\\bzum\\s+ersten\\s+mal\\b|初めて聴|初見|처음\\s*(?:듣|들어)"))},
        // The artist's own or another's re-recording of a song released before.
        {QStringLiteral("rerecording"),
         re(QStringLiteral("\\b[\\p{L}\\d]+['’]s\\s+version\\b|\\bre-?record(?:ed|ing)?\\b|\\bnew\\s+(?:version|recording)\\b|"
                           "\\bперезапис|\\bновая\\s+версия\\b|\\bnueva\\s+versi[oó]n\\b|\\bregrabad|\\bregrabaci[oó]n\\b|"
                           "\\bnova\\s+vers[aã]o\\b|\\bregravad|\\bregrava[cç][aã]o\\b|\\bneue\\s+version\\b|\\bneuaufnahme\\b|"
                           "\\bneu\\s+aufgenommen\\b|再録|新録|リレコーディング|재녹음|리레코딩"))},
        {QStringLiteral("loop"),
         re(QStringLiteral("\\bloop(?:ed)?\\b|\\b\\d+\\s*(?:hours?|hrs?)\\b|\\bhour\\s+(?:loop|version)\\b|\\b\\d+\\s*час(?:а|ов)?\\b|"
                           "\\b\\d+\\s*horas?\\b|\\bu[nm]a\\s+hora\\b|\\b\\d+\\s*stunden?\\b|\\beine\\s+stunde\\b|"
                           "\\d+\\s*時間|耐久|作業用|\\d+\\s*시간|무한\\s*반복"))},
        {QStringLiteral("tribute"),
         re(QStringLiteral("\\btribut[eo]\\b|\\bтрибьют|\\bhomenaje\\b|\\bhomenagem\\b|\\bhommage\\b|トリビュート|트리뷰트|"
                           "\\bcover(?:ed)?\\s+by\\b|\\bin\\s+the\\s+style\\s+of\\b|\\b(?:as\\s+)?made\\s+famous\\s+by\\b|"
                           "\\boriginally\\s+performed\\s+by\\b"))},
        {QStringLiteral("acoustic"),
         re(QStringLiteral("\\bacoustic\\b|\\bакустик|\\bакустическ|\\bac[uú]stic[oa]\\b|\\bakustik|アコースティック|어쿠스틱"))},
    };
    // Korean uploads call the backing track "MR": in capitals, in brackets, at the end or before "ver",
    // so that "MR BLUE SKY" stays a title.
    static const QRegularExpression mr(QStringLiteral("[(\\[]\\s*MR\\s*[)\\]]|\\sMR\\s*$|\\bMR\\s*(?:[Vv]er|버전)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> found;
    for (const auto& [kind, pattern] : kinds)
        if (pattern.match(text).hasMatch()) found.insert(kind);
    if (text.contains(QLatin1String("MR")) && mr.match(text).hasMatch()) found.insert(QStringLiteral("instrumental"));
    return found;
}

QString FallbackScorer::editKind(const QString& title) {
    static const QList<QPair<QString, QRegularExpression>> edits{
        {QStringLiteral("tv"), re(QStringLiteral("\\btv\\s*(?:size|ver(?:sion)?|edit)\\b|tvサイズ"))},
        {QStringLiteral("radio"), re(QStringLiteral("\\bradio\\s+(?:edit|version|mix|cut)\\b"))},
        {QStringLiteral("extended"), re(QStringLiteral("\\bextended\\b|\\bclub\\s+mix\\b"))},
        {QStringLiteral("full"), re(QStringLiteral("\\bfull\\s+(?:version|ver\\b|size|length)|\\boriginal\\s+(?:mix|version)\\b|フル"))},
    };
    if (!containsAny(title, {u"tv", u"radio", u"extended", u"club", u"full", u"original", u"フル"})) return {};
    for (const auto& [kind, pattern] : edits)
        if (pattern.match(title).hasMatch()) return kind;
    return {};
}

QString FallbackScorer::query(const Track& track) {
    QString artist = track.artist;
    static const QRegularExpression feat = re(QStringLiteral("\\s*(?:,|&|\\bfeat\\.?|\\bft\\.?|\\bfeaturing\\b).*$"));
    artist.remove(feat);
    return (artist.simplified() + QLatin1Char(' ') + cleanTitle(track.title)).simplified();
}

bool FallbackScorer::better(const FallbackMatch& a, const FallbackMatch& b) {
    if (a.uncreditedGuest != b.uncreditedGuest) return !a.uncreditedGuest;
    return a.score > b.score;
}

FallbackMatch FallbackScorer::score(const Track& wantedTrack, const Track& candidate) {
    FallbackMatch match;
    const Wanted& wanted = prepared(wantedTrack);
    const QString title = unifyDelimiters(candidate.title);
    const QList<Form> uploader = formsOf(splitNames(candidate.artist));
    const double uploaderScore = bestSimilarity(wanted.artists, uploader);

    // The title read as it stands, and as "artist - title", "title | artist", "artist「title」" and
    // the like: lyric, fan and label channels name the artist there. Each part is cleaned once.
    struct Part {
        QString raw;
        QString clean;
    };
    auto part = [](const QString& raw) { return Part{raw, cleanTitle(raw)}; };
    struct Reading {
        Part title;
        QString artist;
    };
    QList<Reading> readings{{part(title), {}}};
    static const QRegularExpression quoted(QStringLiteral("「([^」]+)」|『([^』]+)』"));
    if (title.contains(QChar(0x300C)) || title.contains(QChar(0x300E))) {
        if (const QRegularExpressionMatch q = quoted.match(title); q.hasMatch()) {
            const QString inner = q.captured(1).isEmpty() ? q.captured(2) : q.captured(1);
            QString outside = artistFromClean(cleanTitle(title.left(q.capturedStart())));
            if (outside.isEmpty()) outside = artistFromClean(cleanTitle(title.mid(q.capturedEnd())));
            readings.append({part(inner), outside});
        }
    }
    // "_" parts artist and title in some uploads, with or without spaces ("IU_Palette").
    static const QRegularExpression separator(QStringLiteral("\\s+[-–—|/~_]\\s+|(?<=[^\\s_])_(?=[^\\s_])"));
    QRegularExpressionMatch first;
    QRegularExpressionMatch last;
    for (auto it = separator.globalMatch(title); it.hasNext();) {
        last = it.next();
        if (!first.hasMatch()) first = last;
    }
    if (first.hasMatch()) {
        auto splitAt = [&](const QRegularExpressionMatch& at) {
            const Part before = part(title.left(at.capturedStart()));
            const Part after = part(title.mid(at.capturedEnd()));
            readings.append({after, artistFromClean(before.clean)});
            readings.append({before, artistFromClean(after.clean)});
        };
        splitAt(first);
        if (last.capturedStart() != first.capturedStart()) splitAt(last);
    }

    double bestCore = -1.0;
    bool wholeTitleExact = false;  // the title as it stands, no artist named in it, is the wanted one
    for (const Reading& reading : std::as_const(readings)) {
        const QString comparable = comparableTitle(reading.title.clean);
        QStringList texts{comparable};
        texts += bothWays(comparable);
        const double ts = bestSimilarity(wanted.titles, formsOf(texts), Compare::titles);
        if (&reading == &readings.first()) wholeTitleExact = ts >= 1.0;
        if (0.55 * ts + 0.30 <= bestCore) continue;  // cannot win whatever its artist
        double as = 0.5;  // nothing to compare with
        if (!wanted.artists.isEmpty()) {
            QStringList read = featuredNames(reading.title.raw);
            if (!reading.artist.isEmpty()) read += splitNames(reading.artist);
            as = std::max(uploaderScore, bestSimilarity(wanted.artists, formsOf(read)));
            if (uploader.isEmpty() && read.isEmpty()) as = 0.5;
        }
        const double core = 0.55 * ts + 0.30 * as;
        if (core > bestCore) {
            bestCore = core;
            match.titleScore = ts;
            match.artistScore = as;
        }
    }

    double durationScore = 0.5;
    bool durationOk = true;
    if (wantedTrack.duration > 0 && candidate.duration > 0) {
        const qint64 diff = std::llabs(wantedTrack.duration - candidate.duration);
        const qint64 limit = std::clamp<qint64>(wantedTrack.duration / 4, kMinDurationDiffLimitMs, kMaxDurationDiffMs);
        match.durationDiffMs = diff;
        durationOk = diff <= limit;
        durationScore = std::max(0.0, 1.0 - static_cast<double>(diff) / static_cast<double>(limit));
    }

    // A band named after a kind ("Acoustic Alchemy", "Live") does not make its own name in the title another version.
    QString kindText = title + QLatin1Char(' ') + candidate.album;
    if (const qsizetype at = wanted.nameHasKinds ? kindText.indexOf(wantedTrack.artist, 0, Qt::CaseInsensitive) : -1; at >= 0)
        kindText.remove(at, wantedTrack.artist.size());
    QSet<QString> candidateKinds = versionKinds(kindText);
    for (const QString& kind : uploaderKinds(candidate.artist))
        if (!wanted.artistKinds.contains(kind)) candidateKinds.insert(kind);
    static const QRegularExpression arrangement = re(QStringLiteral("\\bfingerstyle\\b"));
    if (!wanted.concert && !wanted.kinds.contains(QStringLiteral("live")) && wantedTrack.duration > 0 &&
        candidate.duration >= wantedTrack.duration + kConcertExtraMs && concertMarked(title + QLatin1Char(' ') + candidate.album))
        candidateKinds.insert(QStringLiteral("live"));
    const bool ownChannel = uploaderScore >= kOwnChannel;
    if (ownChannel) candidateKinds.remove(QStringLiteral("cover"));  // the artist's own take on a song
    else if (arrangement.match(title).hasMatch()) candidateKinds.insert(QStringLiteral("cover"));

    double penalty = 0.0;
    for (const QString& kind : std::as_const(candidateKinds)) {
        if (wanted.kinds.contains(kind)) continue;
        // Enough on its own to sink an otherwise perfect match: it is another recording.
        penalty += kOtherKindPenalty;
        match.penalties << kind;
    }
    for (const QString& kind : wanted.kinds) {
        if (candidateKinds.contains(kind) || (kind == QLatin1String("cover") && ownChannel)) continue;
        // A re-recording asked for: the upload that does not say so is the original, another recording.
        penalty += kind == QLatin1String("rerecording") ? kOtherKindPenalty : kMissingKindPenalty;
        match.penalties << QStringLiteral("missing ") + kind;
    }
    // Two named edits that differ are two cuts; an unnamed one is whichever the duration says.
    const QString edit = editKind(title);
    if (!wanted.edit.isEmpty() && !edit.isEmpty() && edit != wanted.edit) {
        penalty += kOtherEditPenalty;
        match.penalties << QStringLiteral("edit ") + edit;
    }
    for (const QString& guest : featuredNames(title) + featuredNames(candidate.artist)) {
        if (bestSimilarity(wanted.artists, formsOf({guest})) < kGuestMatch) {
            match.uncreditedGuest = true;
            match.penalties << QStringLiteral("guest");
            break;
        }
    }
    match.penalties.sort();

    match.score = std::clamp(bestCore + 0.15 * durationScore - penalty, 0.0, 1.0);
    bool artistOk = wanted.artists.isEmpty() || match.artistScore >= kMinArtistScore;
    // A name in kanji on one side and in Latin letters on the other, which no reading joined (readings of
    // names are irregular): the exact title and length stand for it.
    if (!artistOk && wholeTitleExact && match.durationDiffMs && *match.durationDiffMs <= kExactDurationMs) {
        const bool kanjiUploader = kanjireading::hasKanji(candidate.artist);
        const bool latinUploader = hasLetters(candidate.artist) && isLatinOnly(candidate.artist);
        artistOk = (wanted.kanjiArtist && latinUploader) || (wanted.latinArtist && kanjiUploader);
    }
    match.accepted = durationOk && artistOk && match.titleScore >= kMinTitleScore && match.score >= kThreshold;
    return match;
}

}  // namespace sorvane

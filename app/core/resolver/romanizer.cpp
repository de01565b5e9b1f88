/*
 * Turns Cyrillic, Hangul and kana into Latin letters and passes other characters through in lower
 * case. romanize() walks the text: a Cyrillic letter is looked up on its own, while a run of
 * Hangul or kana goes whole to hangulWord() or kanaWord(), since neighbours there change each
 * other's spelling. Those two append to the output and return the index after the run, where the
 * walk resumes. The tables are constant and indexed by distance from the first code of a range, so
 * their order and length must match the code points.
 */
#include "romanizer.h"

#include <array>

namespace sorvane::romanizer {
namespace {

constexpr char16_t kHangulFirst = 0xAC00;
constexpr char16_t kHangulLast = 0xD7A3;
constexpr char16_t kHiraganaFirst = 0x3041;
constexpr char16_t kHiraganaLast = 0x3096;
constexpr char16_t kKatakanaFirst = 0x30A1;
constexpr char16_t kKatakanaLast = 0x30FA;
constexpr char16_t kKanaOffset = kKatakanaFirst - kHiraganaFirst;

bool isCyrillic(char16_t c) { return c >= 0x0400 && c <= 0x04FF; }
bool isHangul(char16_t c) { return c >= kHangulFirst && c <= kHangulLast; }
// The upper bound is 0x30FC rather than kKatakanaLast, so that the middle dot and the long-vowel
// mark stay inside a run and reach kanaWord().
bool isKana(char16_t c) { return (c >= kHiraganaFirst && c <= kHiraganaLast) || (c >= kKatakanaFirst && c <= 0x30FC); }
bool isHalfWidthKana(char16_t c) { return c >= 0xFF66 && c <= 0xFF9F; }

// ---------------------------------------------------------------- Cyrillic

QString cyrillic(char16_t c) {
    // Indexed from U+0430, so щ (U+0449) is entry 25, "sch". The hard and soft signs are empty and
    // vanish. Capitals are not covered: romanize() lower-cases the text first.
    static const std::array<const char*, 32> lower{"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k",
                                                   "l", "m", "n", "o", "p", "r", "s", "t", "u", "f", "h",
                                                   "ts", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};
    if (c >= 0x0430 && c <= 0x044F) return QString::fromLatin1(lower[c - 0x0430]);
    if (c == 0x0451) return QStringLiteral("e");  // ё
    if (c == 0x0456) return QStringLiteral("i");  // і
    if (c == 0x0457) return QStringLiteral("yi");
    if (c == 0x0454) return QStringLiteral("ye");
    if (c == 0x0491) return QStringLiteral("g");
    // A Cyrillic letter without an entry stays as it is, so the result may still hold letters that
    // are not Latin.
    return QString(QChar(c));
}

// ---------------------------------------------------------------- Hangul

// Jamo indices of a syllable: initial (19), vowel (21), final (28, 0 = none).
struct Syllable {
    int initial;
    int vowel;
    int final;
};
// Syllables are laid out by initial, then vowel, then final, 28 finals to a vowel and 21 vowels to
// an initial. 한 (U+D55C) has index 10588, which gives initial 18, vowel 0 and final 4: "h", "a",
// "n". `c` must be a Hangul syllable, or the indices fall outside the tables.
Syllable split(char16_t c) {
    const int index = c - kHangulFirst;
    return {index / (21 * 28), (index / 28) % 21, index % 28};
}

// Entry 11 is empty: the letter is silent at the start of a syllable, and join() treats it as a
// following vowel.
const std::array<const char*, 19> kInitials{"g", "kk", "n", "d", "tt", "r", "m", "b", "pp", "s",
                                            "ss", "", "j", "jj", "ch", "k", "t", "p", "h"};
const std::array<const char*, 21> kVowels{"a",  "ae", "ya", "yae", "eo", "e",  "yeo", "ye", "o",  "wa", "wae",
                                          "oe", "yo", "u",  "wo",  "we", "wi", "yu",  "eu", "ui", "i"};
// A final before a consonant or at the end of a word, and carried over to a following vowel.
const std::array<const char*, 28> kFinals{"", "k", "k", "k", "n", "n", "n", "t", "l", "k", "m", "l", "l", "l",
                                          "p", "l", "m", "p", "p", "t", "t", "ng", "t", "t", "k", "t", "p", "t"};
// Used by join() when the next syllable starts with a vowel: 국 alone is "guk", but 국어 is "gugeo".
// The last entry is empty because a final h is dropped there, as in 좋아 "joa".
const std::array<const char*, 28> kLinked{"", "g", "kk", "ks", "n", "nj", "n", "d", "r", "lg", "lm", "lb", "ls", "lt",
                                          "lp", "r", "m", "b", "ps", "s", "ss", "ng", "j", "ch", "k", "t", "p", ""};

// Positions in kInitials; the enum after it holds positions in kFinals and kLinked. They must move
// together with the tables.
enum Initial { G = 0, N = 2, D = 3, R = 5, M = 6, S = 9, Silent = 11, J = 12, H = 18 };
enum Final { FinalD = 7, FinalNH = 6, FinalLH = 15, FinalT = 25, FinalH = 27 };

// The final of `s` and the initial of `next` (a syllable of the same word) as they are spoken together.
void join(const Syllable& s, const Syllable& next, QString& finalOut, QString& initialOut) {
    // The plain spellings are set first as the default, so each case below changes only the side
    // that sounds different.
    const QString plain = QString::fromLatin1(kFinals[s.final]);
    finalOut = plain;
    initialOut = QString::fromLatin1(kInitials[next.initial]);
    if (s.final == 0) return;
    if (next.initial == Silent) {
        finalOut = QString::fromLatin1(kLinked[s.final]);
        // Vowel 20 is "i", before which a carried d or t softens: "guji" and "gachi", not "gudi"
        // and "gati".
        if (next.vowel == 20 && s.final == FinalD) finalOut = QStringLiteral("j");       // 굳이
        else if (next.vowel == 20 && s.final == FinalT) finalOut = QStringLiteral("ch");  // 같이
        return;
    }
    const bool h = s.final == FinalH || s.final == FinalNH || s.final == FinalLH;
    if (h) {
        const QString rest = s.final == FinalNH ? QStringLiteral("n") : s.final == FinalLH ? QStringLiteral("l") : QString();
        // The h melts into the next consonant and hardens it, while the n or l of a cluster stays:
        // 좋다 "jota", 많다 "manta".
        if (next.initial == G || next.initial == D || next.initial == J) {
            finalOut = rest;
            initialOut = next.initial == G ? QStringLiteral("k") : next.initial == D ? QStringLiteral("t") : QStringLiteral("ch");
            return;
        }
        if (next.initial == S && s.final == FinalH) {
            finalOut.clear();
            initialOut = QStringLiteral("ss");
            return;
        }
        if (next.initial == N && s.final == FinalH) {
            finalOut = QStringLiteral("n");
            return;
        }
        // Here `plain` is already "l", so only the initial changes: 잃는 "illeun". Pairs with an h
        // final that none of these cases takes go on to the general rules below.
        if (next.initial == N && s.final == FinalLH) {
            initialOut = QStringLiteral("l");
            return;
        }
    }
    if (next.initial == H && (plain == QLatin1String("k") || plain == QLatin1String("t") || plain == QLatin1String("p"))) {
        initialOut.clear();  // aspirated: 축하 chuka
        return;
    }
    // A stop becomes nasal before n or m: 국물 "gungmul", 합니다 "hamnida". After l it is the n that
    // changes: 설날 "seollal".
    if (next.initial == N || next.initial == M) {
        if (plain == QLatin1String("k")) finalOut = QStringLiteral("ng");
        else if (plain == QLatin1String("t")) finalOut = QStringLiteral("n");
        else if (plain == QLatin1String("p")) finalOut = QStringLiteral("m");
        else if (plain == QLatin1String("l") && next.initial == N) initialOut = QStringLiteral("l");
        return;
    }
    if (next.initial == R) {
        // n or l meeting r gives a double l: 신라 "silla".
        if (plain == QLatin1String("l") || plain == QLatin1String("n")) {
            finalOut = QStringLiteral("l");
            initialOut = QStringLiteral("l");
        } else {
            // After any other final the r is heard as n, and a stop before it turns nasal too: 독립
            // "dongnip", 종로 "jongno".
            initialOut = QStringLiteral("n");
            if (plain == QLatin1String("k")) finalOut = QStringLiteral("ng");
            else if (plain == QLatin1String("p")) finalOut = QStringLiteral("m");
            else if (plain == QLatin1String("t")) finalOut = QStringLiteral("n");
        }
    }
}

// One run of Hangul syllables (a word) starting at `from`; returns the index after it.
qsizetype hangulWord(const QString& text, qsizetype from, QString& out) {
    qsizetype end = from;
    while (end < text.size() && isHangul(text[end].unicode())) ++end;
    // Only the first initial comes straight from the table. After that join() sets `initial` for
    // the next round while the current syllable is being written, so it must be appended before
    // join() overwrites it. The character at `from` must be Hangul.
    QString initial = QString::fromLatin1(kInitials[split(text[from].unicode()).initial]);
    for (qsizetype i = from; i < end; ++i) {
        const Syllable s = split(text[i].unicode());
        out += initial;
        out += QLatin1String(kVowels[s.vowel]);
        if (i + 1 < end) {
            QString final;
            join(s, split(text[i + 1].unicode()), final, initial);
            out += final;
        } else {
            out += QLatin1String(kFinals[s.final]);
        }
    }
    return end;
}

// ---------------------------------------------------------------- kana

// Hiragana from U+3041 to U+3096; katakana has the same order 0x60 higher.
const std::array<const char*, 86> kKana{
    "a",  "a",  "i",  "i",  "u",  "u",   "e",  "e",  "o",  "o",  "ka", "ga", "ki", "gi", "ku", "gu", "ke", "ge",
    "ko", "go", "sa", "za", "shi", "ji", "su", "zu", "se", "ze", "so", "zo", "ta", "da", "chi", "ji", "",  "tsu",
    "zu", "te", "de", "to", "do", "na",  "ni", "nu", "ne", "no", "ha", "ba", "pa", "hi", "bi", "pi", "fu", "bu",
    "pu", "he", "be", "pe", "ho", "bo",  "po", "ma", "mi", "mu", "me", "mo", "ya", "ya", "yu", "yu", "yo", "yo",
    "ra", "ri", "ru", "re", "ro", "wa",  "wa", "i",  "e",  "o",  "n",  "vu", "ka", "ke"};

bool isSmallY(char16_t h) { return h == 0x3083 || h == 0x3085 || h == 0x3087; }
bool isSmallVowel(char16_t h) { return h == 0x3041 || h == 0x3043 || h == 0x3045 || h == 0x3047 || h == 0x3049; }
// Its entry in kKana is empty, since it has no sound of its own; kanaWord() doubles the consonant
// after it instead.
constexpr char16_t kSmallTsu = 0x3063;

// The hiragana code of a kana (katakana folded down), or 0.
char16_t hiragana(char16_t c) {
    if (c >= kHiraganaFirst && c <= kHiraganaLast) return c;
    // Katakana past U+30F6 has no hiragana partner in the table and gives 0, which is why
    // kanaWord() spells U+30F7 to U+30FA from a table of its own.
    if (c >= kKatakanaFirst && c <= 0x30F6) return static_cast<char16_t>(c - kKanaOffset);
    return 0;
}

bool isVowel(QChar c) { return QStringLiteral("aeiou").contains(c); }

// One run of kana starting at `from`; returns the index after it.
qsizetype kanaWord(const QString& text, qsizetype from, QString& out) {
    static const std::array<const char*, 4> kVuRow{"va", "vi", "ve", "vo"};  // ヷ ヸ ヹ ヺ
    QString word;
    bool doubleNext = false;
    qsizetype i = from;
    for (; i < text.size() && isKana(text[i].unicode()); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0x30FC || c == 0x30FB || c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE) {
            // The long-vowel mark adds nothing, so スーパー gives "supa".
            if (c == 0x30FB) word += QLatin1Char(' ');  // ・ between words
            continue;                                  // long-vowel and iteration marks
        }
        QString syllable;
        const char16_t h = hiragana(c);
        // Tested before the kKana lookup because `h` is 0 for these four, and the subtraction
        // there would run out of the table.
        if (c >= 0x30F7 && c <= 0x30FA) {
            syllable = QString::fromLatin1(kVuRow[c - 0x30F7]);
        } else if (h == kSmallTsu) {
            doubleNext = true;
            continue;
        } else {
            syllable = QString::fromLatin1(kKana[h - kHiraganaFirst]);
        }
        // A small ya/yu/yo or vowel after a kana makes one syllable with it: きゃ kya, しゃ sha, ファ fa.
        if (i + 1 < text.size()) {
            // A next character that is not kana gives 0, which matches neither kind of small kana.
            const char16_t next = hiragana(text[i + 1].unicode());
            const bool palatal = isSmallY(next) && syllable.size() >= 2 && syllable.endsWith(QLatin1Char('i'));
            const bool smallVowel = isSmallVowel(next) && !syllable.isEmpty() && h != 0;
            if (palatal || smallVowel) {
                const QString vowel = QString::fromLatin1(kKana[next - kHiraganaFirst]);
                QString stem = syllable.left(syllable.size() - 1);
                if (palatal) {
                    // After "sh", "ch" or "j" the y of the small kana is dropped: "shi" and "ya"
                    // give "sha", whereas "ki" and "ya" give "kya".
                    const bool sibilant = stem.endsWith(QLatin1String("sh")) || stem.endsWith(QLatin1String("ch")) || stem == QLatin1String("j");
                    syllable = stem + (sibilant ? vowel.mid(1) : vowel);
                } else {
                    // The small vowel replaces the syllable's own: テ "te" with ィ gives "ti", シ
                    // "shi" with ェ gives "she". A bare ウ has no consonant to keep, so it takes a
                    // w: ウィ "wi".
                    if (syllable == QLatin1String("u")) stem = QStringLiteral("w");
                    else if (stem.endsWith(QLatin1String("sh")) || stem.endsWith(QLatin1String("ch")) || stem == QLatin1String("j"))
                        stem = syllable.left(syllable.size() - 1);
                    else if (!stem.isEmpty() && isVowel(stem.back()))
                        stem.chop(1);
                    syllable = stem + vowel;
                }
                // The small kana is used up here; without this step the loop would spell it a
                // second time.
                ++i;
            }
        }
        // Long vowels spelt with a vowel kana take a macron in Hepburn, which the comparison drops:
        // とうきょう tōkyō, りゅうせい ryūsei.
        const bool longVowel = (syllable == QLatin1String("u") && (word.endsWith(QLatin1Char('o')) || word.endsWith(QLatin1Char('u')))) ||
                               (syllable == QLatin1String("o") && word.endsWith(QLatin1Char('o')));
        // Drops the second vowel, so とうきょう becomes "tokyo" and おおさか "osaka". Only this run's
        // `word` is looked at, so a vowel written before the run has no effect. A vowel right
        // after a small tsu is kept.
        if (longVowel && !doubleNext) continue;
        if (doubleNext) {
            // きって gives "kitte", but マッチ gives "matchi", as "ch" is doubled with a t. Nothing is
            // added before a vowel or n, and a small tsu that ends the run leaves no trace.
            if (syllable.startsWith(QLatin1String("ch"))) word += QLatin1Char('t');
            else if (!syllable.isEmpty() && !isVowel(syllable.front()) && syllable.front() != QLatin1Char('n')) word += syllable.front();
            doubleNext = false;
        }
        word += syllable;
    }
    out += word;
    return i;
}

}  // namespace

bool hasRomanizable(const QString& text) {
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // None of the ranges tested below starts under U+0400, so Latin text is passed over
        // quickly.
        if (c < 0x0400) continue;
        if (isCyrillic(c) || isHangul(c) || isKana(c) || isHalfWidthKana(c)) return true;
    }
    return false;
}

QString romanize(const QString& input) {
    QString text = input;
    for (const QChar ch : input) {
        if (isHalfWidthKana(ch.unicode())) {
            // The whole text is normalised, not just the kana, and this form also rewrites other
            // compatibility characters, such as full-width Latin letters. Text without half-width
            // kana therefore skips it.
            text = input.normalized(QString::NormalizationForm_KC);  // ｶﾞ → ガ
            break;
        }
    }
    // Has to come before the loop, as cyrillic() knows only small letters.
    text = text.toLower();
    QString out;
    out.reserve(text.size() * 2);
    // There is no step in the loop header: each branch moves `i` on by at least one, the word
    // functions because they are entered on a character that belongs to their run. "Кино 한국" comes
    // out as "kino hanguk".
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (isHangul(c)) {
            i = hangulWord(text, i, out);
        } else if (isKana(c)) {
            i = kanaWord(text, i, out);
        } else {
            out += isCyrillic(c) ? cyrillic(c) : QString(text[i]);
            ++i;
        }
    }
    return out;
}

}  // namespace sorvane::romanizer

#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace sorvane {

// Text rules the lyrics code shares with the services it reads: lengths and offsets count UTF-16
// units (QString's own unit), trimming removes the Unicode white space and U+FEFF, and the patterns
// are ECMAScript regular expressions.
//
// QRegularExpression is PCRE2, which reads the same pattern text differently in a few places. The
// patterns are written in ECMAScript and translated by EcmaRegex; what the translation handles:
//  - `\s`: ECMAScript matches the Unicode space separators, the line terminators U+2028/U+2029, NBSP
//    and U+FEFF; PCRE2 without UCP only the six ASCII spaces. Translated to an explicit class (which
//    leaves out U+0085, as ECMAScript does). `\S` likewise.
//  - `\d`, `\w`, `\b`: ASCII in both, as long as UCP stays off (QRegularExpression's
//    UseUnicodePropertiesOption would make them Unicode-aware); `\d` is still spelled [0-9] so that no
//    option can widen it.
//  - `.`: ECMAScript stops at \n, \r, U+2028 and U+2029; PCRE2 only at \n. Translated to a class.
//  - `$` without the multi-line flag: ECMAScript matches only at the end; PCRE2 also before a final
//    \n. Translated to `\z`.
//  - Case-insensitive matching: ECMAScript (without the u flag) never lets a non-ASCII character
//    match an ASCII one; PCRE2 matches U+017F (long s) with s and U+212A (Kelvin sign) with k. Those
//    two are masked in the subject (same length, so offsets stay) before a case-insensitive match.
//    Other letters fold alike in both (Cyrillic, Greek sigma); the one further split, ß against ẞ
//    (PCRE2 folds them, ECMAScript does not), is not in any pattern here.
//  - PCRE2 in UTF-16 mode refuses a subject with a lone surrogate (no match at all); ECMAScript reads
//    it as one more unit. Lone surrogates are masked the same way.
//  - Surrogate pairs: PCRE2 takes a pair as one character where ECMAScript takes two units. None of
//    the patterns here counts characters, so spans come out the same.
class EcmaRegex {
public:
    explicit EcmaRegex(const QString& ecmaPattern, bool caseInsensitive = false);

    bool isValid() const { return m_regex.isValid(); }
    // Searches anywhere in the text (RegExp.hasMatch).
    bool hasMatch(const QString& text) const;
    QRegularExpressionMatch match(const QString& text, qsizetype from = 0) const;
    // Every non-overlapping match, left to right; offsets refer to `text`.
    QList<QRegularExpressionMatch> matches(const QString& text) const;
    // The same one at a time, for texts whose matches are too many to hold.
    QRegularExpressionMatchIterator globalMatch(const QString& text) const;
    QString removeAll(const QString& text) const { return replaceAll(text, QString()); }
    QString replaceAll(const QString& text, const QString& replacement) const;
    // String.split(RegExp): the pieces between the matches, empty ones included.
    QStringList split(const QString& text) const;

    // The PCRE2 pattern text the ECMAScript pattern became (for tests).
    QString pcrePattern() const { return m_regex.pattern(); }
    static QString translate(const QString& ecmaPattern);

private:
    QString subject(const QString& text) const;

    QRegularExpression m_regex;
    bool m_caseInsensitive;
};

// ECMAScript's \s: the white space and line terminator characters.
bool isEcmaSpace(QChar c);
// The characters String.trim removes: the Unicode White_Space characters (U+0085 among them) and U+FEFF.
bool isTrimSpace(QChar c);
QString trimText(const QString& text);
QString trimLeft(const QString& text);
QString trimRight(const QString& text);
bool isBlank(const QString& text);
// Every run of \s characters replaced by one space, then trimmed.
QString collapseSpaces(const QString& text);

}  // namespace sorvane

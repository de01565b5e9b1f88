#pragma once

#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/models/lyrics_document.h"

namespace sorvane {

// Line-synchronised LRC ("[mm:ss.xx]text") into a document of one timed piece per line.
//
// Grammar, per line after the line breaks are normalised:
//   line  := (anything* tag)+ text      tag := "[" digits ":" digits ("." digits)? "]"
// Only the text after the last tag counts, and every tag of the line gets it; a line without a
// tag or without text is dropped ("[ar:...]", "[offset:...]" and blank tag lines among them).
class LrcParser {
public:
    static const QString kTimePattern;
    static const EcmaRegex& timePattern();

    // Lines a document holds at most (ten hours at one line every four seconds); further ones are
    // dropped, so a hostile text costs no more than a long real one.
    static constexpr qsizetype kMaxLines = 10000;

    // The document, or the empty document when no line is usable. A line with a tag whose number is
    // too long for a 64-bit time is dropped like any other unusable line; nothing is thrown.
    static ParsedLyrics parse(const QString& text);
    // One piece per word, the line's time spread over them by their lengths.
    static QList<Syllable> splitWords(const QString& text, qint64 start, qint64 end);

    // "<br>", a literal backslash-n, CR LF and CR all become LF (the user import shares this).
    static QString normalizeLineBreaks(const QString& text);
    // Digits as a 64-bit number; throws LyricsFormatError when it does not fit.
    static qint64 parseDigits(QStringView digits);
    // The same, none when it does not fit or is not all digits.
    static std::optional<qint64> digitsValue(QStringView digits);
    // A time tag's milliseconds, none when a number of it does not fit in 64 bits.
    static std::optional<qint64> tagTime(const QRegularExpressionMatch& tag);
};

}  // namespace sorvane

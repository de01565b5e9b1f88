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

    // The document, or the empty document when no line is usable. Throws LyricsFormatError only for
    // a number too long for a 64-bit time.
    static ParsedLyrics parse(const QString& text);
    // One piece per word, the line's time spread over them by their lengths.
    static QList<Syllable> splitWords(const QString& text, qint64 start, qint64 end);

    // "<br>", a literal backslash-n, CR LF and CR all become LF (the user import shares this).
    static QString normalizeLineBreaks(const QString& text);
    // Digits as a 64-bit number; throws LyricsFormatError when it does not fit.
    static qint64 parseDigits(QStringView digits);
};

}  // namespace sorvane

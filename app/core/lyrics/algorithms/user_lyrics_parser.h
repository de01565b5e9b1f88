#pragma once

#include "core/lyrics/models/lyrics_document.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <span>

namespace sorvane {

// An attribute as the TTML reader sees it: the local name (whatever the prefix) and the value.
struct LyricsXmlAttribute {
    QStringView name;
    QStringView value;
};

// A parsed XML element as the TTML reader sees it: names are local names (whatever the prefix), text
// and character data are kept apart, comments and instructions are placeholders. Every view points
// into the tree's own storage (the document's text, or the decoded text of what held a reference),
// which lives as long as the tree does.
struct LyricsXmlNode {
    enum class Kind { Element, Text, CData, Other };
    Kind kind = Kind::Other;
    QStringView name;  // local name of an element
    QStringView text;  // of a text or character-data node
    std::span<const LyricsXmlAttribute> attributes;
    std::span<LyricsXmlNode* const> children;
    LyricsXmlNode* parent = nullptr;

    QString innerText() const;
};

// The root of a parsed document; it keeps the storage of the whole tree alive.
using LyricsXmlTree = std::shared_ptr<const LyricsXmlNode>;

// Lyrics the user brings in (a picked file's text) or a service hands over as text. The form is told
// apart on the text with its line breaks normalised, in this order:
//   TTML            it starts, after blanks, with "<"
//   word-timed LRC  a "[m:s(.f)]" tag and a "<m:s(.f)>" tag somewhere
//                   line := any "[m:s(.f)]" any ("<m:s(.f)>" segment)*, a segment running to the
//                   next angle tag; each segment a syllable that ends where the next tag begins
//   LRC             a "[m:s(.f)]" tag somewhere: LrcParser, one piece per line
//   plain text      one untimed line per line that is not blank
// TTML: every <p> is a line, timed by the innermost begin/end/dur on the way from the root; its text
// nodes are syllables timed by their innermost span; an x-bg span becomes a background line of its
// own; x-translation and x-roman spans and <transliteration><text for="key"> give the translation
// and the romanisation.
//
// Outside input: the XML is read without DTDs (a document that has one is refused, so no entity is
// ever expanded or fetched), with a bound on its length and on its nesting.
class UserLyricsParser {
public:
    static constexpr qsizetype kMaxXmlLength = 8 * 1024 * 1024;  // UTF-16 units
    static constexpr int kMaxXmlDepth = 256;
    // Syllables a word-timed line holds at most; further tags of the line are read as its text.
    static constexpr qsizetype kMaxWordsPerLine = 1000;
    // What the import reads of a picked file at most.
    static constexpr qint64 kMaxImportFileBytes = 4 * 1024 * 1024;

    // Throws LyricsFormatError with the message the import logs.
    static ParsedLyrics parse(const QString& text);
    // One TTML/clock time in milliseconds: "12.5", "1.5s", "250ms", "15f", "01:02.5", "1:00:00",
    // "00:00:01:15", nearest integer. Throws LyricsFormatError.
    static qint64 time(QStringView value, double frameRate = 30, double tickRate = 1);
    static std::optional<QStringView> attr(const LyricsXmlNode& element, QStringView name);

    // A picked lyrics file as UTF-8 text, refused when it is larger than kMaxImportFileBytes or
    // cannot be read. Throws LyricsFormatError.
    static QString readImportFile(const QString& path);

    // The XML tree of `text`, or a LyricsFormatError("Повреждённый XML/TTML").
    static LyricsXmlTree parseXml(const QString& text);
    // The same through QXmlStreamReader alone, which parseXml leaves the documents of other than the
    // plain form to (and which its tests compare it with).
    static LyricsXmlTree parseXmlWithReader(const QString& text);
};

}  // namespace sorvane

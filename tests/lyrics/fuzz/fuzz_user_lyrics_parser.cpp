// A user's lyrics file in (TTML, word-timed LRC, LRC or plain text); a document or a format error
// out. Whatever parses then goes through the cleaner, the interludes and the JSON round trip, as an
// imported document does on its way to the screen and the cache. The XML reader's quick path for the
// plain form must give the tree (or the refusal) QXmlStreamReader gives.
#include "core/lyrics/algorithms/lyrics_cleaner.h"
#include "core/lyrics/algorithms/lyrics_matcher.h"
#include "core/lyrics/algorithms/user_lyrics_parser.h"
#include "../xml_tree_text.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

template <typename Read>
QString treeOf(const QString& text, Read read) {
    try {
        bool parentsRight = true;
        const QString tree = sorvane::test::xmlTreeText(*read(text), parentsRight);
        if (!parentsRight) __builtin_trap();
        return tree;
    } catch (const sorvane::LyricsFormatError&) {
        return QStringLiteral("refused");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (treeOf(text, &sorvane::UserLyricsParser::parseXml) != treeOf(text, &sorvane::UserLyricsParser::parseXmlWithReader))
        __builtin_trap();
    try {
        const sorvane::ParsedLyrics doc = sorvane::UserLyricsParser::parse(text);
        const QString first = doc.lines.isEmpty() ? QString() : doc.lines.first().lineText();
        const sorvane::TrackQuery query(first.left(40), first.mid(40, 40), 1000);
        const sorvane::ParsedLyrics cleaned = sorvane::LyricsCleaner::clean(doc, query);
        sorvane::withInterludes(cleaned);
        sorvane::LyricsMatcher::score(query, text.left(80), text.mid(80, 80), 1000);
        sorvane::LyricsMatcher::searchClean(text.left(200));
        const QByteArray stored = cleaned.toJsonText();
        const QJsonDocument json = QJsonDocument::fromJson(stored);
        if (sorvane::ParsedLyrics::fromJson(json.object()).toJsonText() != stored) __builtin_trap();
    } catch (const sorvane::LyricsFormatError&) {
    }
    return 0;
}

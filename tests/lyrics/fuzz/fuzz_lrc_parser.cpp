// LRC text in; a document or a format error out, never a crash, a hang or a leak. Its lines go
// through the word splitter and the interlude step too.
#include "core/lyrics/algorithms/lrc_parser.h"
#include "core/lyrics/algorithms/lyrics_cleaner.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const sorvane::ParsedLyrics doc = sorvane::LrcParser::parse(text);
        for (const sorvane::LyricLine& line : doc.lines) {
            const auto words = sorvane::LrcParser::splitWords(line.lineText(), line.start, line.end);
            if (words.isEmpty()) __builtin_trap();
        }
        sorvane::withInterludes(doc);
    } catch (const sorvane::LyricsFormatError&) {
    }
    return 0;
}

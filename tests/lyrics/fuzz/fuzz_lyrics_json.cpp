// A lyrics cache file in; a document or a format error out, and what it writes reads back to the
// same text (a lone surrogate is written as U+FFFD once, then stays).
#include "core/lyrics/models/lyrics_document.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument json =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!json.isObject()) return 0;
    try {
        const sorvane::ParsedLyrics doc = sorvane::ParsedLyrics::fromJson(json.object());
        const QByteArray text = doc.toJsonText();
        const sorvane::ParsedLyrics again = sorvane::ParsedLyrics::fromJson(QJsonDocument::fromJson(text).object());
        if (again.toJsonText() != text) __builtin_trap();
    } catch (const sorvane::LyricsFormatError&) {
    }
    return 0;
}

// Any bytes in, as a cursor or icon file: a cursor or an unusable file out, never a read outside
// the input, a crash or a leak. The input is copied to a buffer of exactly its size, so one byte
// read past it is a sanitizer report. A cursor's BMP must agree with its own size fields.
#include "core/cursor/cursor_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const sorvane::CursorParseResult r = sorvane::CursorParser::parseBytes(bytes, QStringLiteral("input.cur"));
    if (r.cursor.has_value() == !r.problem.isEmpty()) __builtin_trap();
    if (r.cursor && r.cursor->bytes != bytes && r.cursor->bytes.startsWith("BM")) {
        const QByteArray& bmp = r.cursor->bytes;
        const auto u32 = [&bmp](int at) {
            return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
                   uint32_t(uint8_t(bmp[at + 3])) << 24;
        };
        if (bmp.size() < 54 || u32(2) != uint32_t(bmp.size()) || u32(10) > uint32_t(bmp.size())) __builtin_trap();
    }
    return 0;
}

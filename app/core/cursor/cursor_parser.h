#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sorvane {

// A cursor image ready for the image decoder: a PNG, a BMP built from an icon bitmap, or a plain
// picture file as read.
struct CurData {
    QByteArray bytes;
    double hotspotX = 0;  // image pixels; cursor files only
    double hotspotY = 0;
    int size = 32;        // native width, which scales the hotspot
};

// Either a cursor or why the file cannot be used.
struct CursorParseResult {
    std::optional<CurData> cursor;
    QString problem;  // empty with a cursor
    explicit operator bool() const { return cursor.has_value(); }
};

// Reads Windows cursor (.cur) and icon (.ico) files: the widest entry, its PNG as it stands or its
// bitmap as a BMP file. Every offset and size of the file is checked against its length first, so a
// hostile file is an unusable file, never a read outside it.
class CursorParser {
public:
    // `path` decides only whether the bytes are a plain picture (by its extension).
    static CursorParseResult parseBytes(const QByteArray& data, const QString& path);
    // Blocking file read; run it off the UI thread. A failure writes one log line.
    static CursorParseResult parseFile(const QString& path);
};

}  // namespace sorvane

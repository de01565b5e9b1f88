#pragma once

#include "core/lyrics/models/lyrics_document.h"

#include <QList>

namespace sorvane {

// A line of the backing vocals: marked so, or its whole text in parentheses or square brackets.
bool isBackingLine(const LyricLine& line);

// Where a reader of a document is at a position: the one rule the lyrics panel shows and the lyrics
// service keeps its current line and word by.
//
// A line sounds from its start until 150 ms past its end; a line without an end (end ≤ start) until
// the next later-starting line of its kind (main or backing), or 5.2 s when none follows. Of the
// sounding lines the reader follows a main line, the first voice before the second ("v2"), else a
// backing line; while nothing sounds, a synced document keeps the last started line (-1 before the
// first). The word is the followed line's sounding word, else its last ended word, else -1.
struct SoundingLines {
    QList<int> active;  // ascending
    int followed = -1;
    int word = -1;
    bool operator==(const SoundingLines&) const = default;
};

SoundingLines soundingLines(const QList<LyricLine>& lines, qint64 positionMs, bool synced);
inline SoundingLines soundingLines(const ParsedLyrics& document, qint64 positionMs) {
    return soundingLines(document.lines, positionMs, document.isSynced);
}

}  // namespace sorvane

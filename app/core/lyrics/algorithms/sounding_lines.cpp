/*
 * Finds which lyric lines sound at a playback position, which of them to follow and which word in
 * it is current. soundingLines() runs three steps in order: activeSet() collects the sounding
 * indexes, followedIndex() picks one of them, and wordIndex() looks only inside that line. Nothing
 * is kept between calls, so a jump backwards needs no reset.
 */
#include "core/lyrics/algorithms/sounding_lines.h"

namespace sorvane {
namespace {

constexpr qint64 kEndToleranceMs = 150;
constexpr qint64 kOpenLineMs = 5200;

QList<int> activeSet(const QList<LyricLine>& lines, qint64 p) {
    QList<int> out;
    for (int i = 0; i < lines.size(); ++i) {
        const LyricLine& line = lines[i];
        if (line.start > p) continue;
        qint64 limit;
        // With an end of 10000 the line still sounds at 10150 but not at 10151, since the check
        // below includes the limit.
        if (line.end > line.start) {
            limit = line.end + kEndToleranceMs;
        } else {
            const bool backing = isBackingLine(line);
            limit = line.start + kOpenLineMs;
            for (int j = i + 1; j < lines.size(); ++j) {
                // The strict comparison skips lines that share this start, so two open lines
                // starting together do not cut each other off.
                if (lines[j].start > line.start && isBackingLine(lines[j]) == backing) {
                    limit = lines[j].start;
                    break;
                }
            }
        }
        if (p <= limit) out.append(i);
    }
    return out;
}

int followedIndex(const QList<LyricLine>& lines, const QList<int>& active, qint64 p, bool synced) {
    if (!active.isEmpty()) {
        QList<int> main;
        for (int i : active)
            if (!isBackingLine(lines[i])) main.append(i);
        if (main.isEmpty()) return active.first();
        for (int i : main)
            if (lines[i].voice.value_or(QString()) != QLatin1String("v2")) return i;
        return main.first();
    }
    if (!synced) return -1;
    int last = -1;
    // The scan does not stop early, so of several started lines the one latest in the list is
    // kept.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].start <= p) last = i;
    return last;
}

int wordIndex(const LyricLine& line, qint64 p) {
    int word = -1;
    for (int i = 0; i < line.words.size(); ++i) {
        const Syllable& s = line.words[i];
        if (s.start <= p && p < s.end) return i;
        if (s.end <= p) word = i;
    }
    return word;
}

}  // namespace

bool isBackingLine(const LyricLine& line) {
    if (line.backing) return true;
    const QString t = line.lineText().trimmed();
    return (t.startsWith(u'(') && t.endsWith(u')')) || (t.startsWith(u'[') && t.endsWith(u']'));
}

SoundingLines soundingLines(const QList<LyricLine>& lines, qint64 positionMs, bool synced) {
    SoundingLines out;
    out.active = activeSet(lines, positionMs);
    out.followed = followedIndex(lines, out.active, positionMs, synced);
    if (out.followed >= 0) out.word = wordIndex(lines[out.followed], positionMs);
    return out;
}

}  // namespace sorvane

#pragma once

#include "core/lyrics_service/lyrics_clock.h"
#include "core/lyrics/models/lyrics_document.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace sorvane {

// What differs between the mini-lyrics card and the full lyrics panel.
struct LyricsPanelMetrics {
    qint64 leadMs;
    double lineFontSize;
    double translationFontSize;
    double activeScale;
    qint64 userScrollPauseMs;
    double estimateRowHeight;
    double estimateViewportFraction;
    double followFraction;
    bool followRefusedWhileUserScrolling;
    bool showsStaticBadge;
    double placeholderBarHeight;
    double sideInset;

    static const LyricsPanelMetrics& of(bool compact);
    static double effectiveHeight(double h);  // infinite, NaN or non-positive: 400
    double layoutScale(double w, double h) const;
    double verticalInset(double h) const;
    bool compact() const { return leadMs == 160; }
};

namespace lyrics_view {

// Opacity of a row; distance to the followed line.
double rowOpacity(bool synced, bool active, int distance);
// The panel's position for a clock position: the timing offset and the panel's lead added.
qint64 effectivePositionMs(qint64 clockPositionUs, qint64 offsetMs, bool compact);

// How long a line-synced line's sweep runs, in ms.
qint64 sweepDurationMs(qint64 start, qint64 end, int trimmedLength, double rate);
// The progress of each visual line of a swept line at `elapsedMs` of `sweepMs`, the sweep shared out
// by the lines' trimmed lengths.
QList<double> visualLineProgress(const QStringList& visualLines, qint64 elapsedMs, qint64 sweepMs);
// The visual lines of `text` at `maxWidth` in `font`, remembered (at most 501 texts).
QStringList splitIntoVisualLines(const QString& text, const QFont& font, double maxWidth);
int visualLinesCacheSize();
void clearVisualLinesCache();

// The lyrics settings sheet's texts.
QString sourceDisplayName(const QString& key, bool english);
QString offsetText(qint64 offsetMs, bool english);
QString kindText(bool hasDocument, bool synced, bool wordLevel, bool english);

}  // namespace lyrics_view

// Smooth per-frame position from the player's occasional reports: while running, the time since
// the last report (at most 500 ms, times the speed) and a 550-ms lead are added.
class LyricsPlaybackClock {
public:
    static constexpr qint64 kCapUs = 500'000;
    static constexpr qint64 kLeadUs = 550'000;
    // A new report from the player; an unchanged one does nothing.
    void update(qint64 positionUs, bool running, double speed);
    // A frame at `elapsedUs` of the ticker's time since it started.
    void tick(qint64 elapsedUs) { m_lastElapsed = elapsedUs; }
    qint64 positionUs() const;
    bool ticking() const { return m_ticking; }
    // Set when update() restarted the ticker: its elapsed time starts from zero again.
    bool takeRestart() { return std::exchange(m_restarted, false); }

private:
    void sync();
    qint64 m_position = 0;
    bool m_running = false;
    double m_speed = 1;
    bool m_ticking = false;
    bool m_restarted = false;
    bool m_configured = false;
    qint64 m_lastElapsed = 0;
    qint64 m_anchorElapsed = 0;
};

// Following the sounding line, paused while the user drags the list. Scrolls are asked for through
// `scroll` (index, animate); timers run on the injected clock.
class LyricsFollow {
public:
    using ScrollRequest = std::function<void(int index, bool animate)>;
    LyricsFollow(bool compact, LyricsClock& clock, ScrollRequest scroll);
    ~LyricsFollow();

    // A new document: forget the followed line.
    void reset() { m_activeIndex = -1; }
    // A build with the current active index.
    void onLayout(int activeIndex, int lineCount, bool synced);
    // A drag's scroll start or update.
    void onUserDrag(int activeIndexAtDrag, int lineCount);
    // A tap on a row of a synced document.
    void onTap(int index, int lineCount);
    // Scroll to `index` now (the list's follow step); false when refused.
    bool scrollToActive(int index, int lineCount, bool animate);

    bool userScrolling() const { return m_userScrolling; }
    int followedIndex() const { return m_activeIndex; }
    // Whether the last granted scroll was the first after a reset (it jumps).
    bool lastScrollWasFirst() const { return m_lastFirst; }
    void setReducedMotion(bool on) { m_reducedMotion = on; }
    // The offset estimated for a row not built yet; -1 when nothing can be estimated.
    double estimatedOffset(int index, double viewportHeight, double maxExtent) const;

private:
    void cancelTimer();
    const LyricsPanelMetrics& m_metrics;
    LyricsClock& m_clock;
    ScrollRequest m_scroll;
    LyricsClock::Cancel m_cancel;
    int m_activeIndex = -1;
    bool m_userScrolling = false;
    bool m_reducedMotion = false;
    bool m_lastFirst = false;
    int m_lastLineCount = 0;
};

// The desktop's "reduce motion" choice: GNOME's enable-animations where it can be read, else motion on.
bool desktopReducedMotion();

}  // namespace sorvane

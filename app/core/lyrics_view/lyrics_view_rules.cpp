/*
 * Holds the rules behind the lyrics panel apart from its drawing: sizes, opacity, sweep timing,
 * row breaking, labels, the playback clock and automatic following. Timing runs from a reported
 * player position, which LyricsPlaybackClock extends between reports, through the offset and lead
 * to a sweep that is shared out over the visual rows. LyricsFollow decides when to scroll and
 * leaves the scrolling itself to a callback; a drag suspends it until a timer fires or a line is
 * tapped. Row breaking keeps its results in a process-wide cache.
 */
#include "core/lyrics_view/lyrics_view_rules.h"

#include <QFontMetricsF>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace sorvane {

const LyricsPanelMetrics& LyricsPanelMetrics::of(bool compact) {
    // The values are matched to the fields by position, so a field added or moved in the struct
    // must be followed in both rows.
    static const LyricsPanelMetrics small{160, 18, 13, 1.01, 2000, 32, 0.4, 0.45, false, false, 14, 6};
    static const LyricsPanelMetrics full{220, 27, 15.5, 1.02, 4000, 54, 0.28, 0.28, true, true, 22, 10};
    return compact ? small : full;
}

// Zero, negative, infinite and NaN heights all become 400, so the callers below always divide or
// multiply a usable number.
double LyricsPanelMetrics::effectiveHeight(double h) { return std::isfinite(h) && h > 0 ? h : 400; }

// The tighter dimension decides. A full panel of 600 by 780 gives min(1.25, 1.5) = 1.25; a compact
// one of 560 by 360 gives 2, cut to 1.25.
double LyricsPanelMetrics::layoutScale(double w, double h) const {
    h = effectiveHeight(h);
    if (compact()) return std::clamp(std::min(w / 280, h / 180), 1.0, 1.25);
    return std::clamp(std::min(w / 480, h / 520), 1.05, 1.55);
}

// In the full panel a height of 600 gives 96; the limits take over below 100 and above 1000.
double LyricsPanelMetrics::verticalInset(double h) const {
    return compact() ? 12 : std::clamp(0.16 * effectiveHeight(h), 16.0, 160.0);
}

namespace lyrics_view {

// The distance is expected without a sign: -1 would fall through to the faintest value.
double rowOpacity(bool synced, bool active, int distance) {
    if (!synced || active) return 1.0;
    if (distance == 1) return 0.58;
    if (distance == 2) return 0.35;
    return 0.16;
}

// The clock counts in microseconds, the offset and lead in milliseconds. A positive offset makes
// the lyrics run earlier.
qint64 effectivePositionMs(qint64 clockPositionUs, qint64 offsetMs, bool compact) {
    return clockPositionUs / 1000 + offsetMs + LyricsPanelMetrics::of(compact).leadMs;
}

// The sweep takes the shorter of the line's time and an estimate of 85 ms per character. A 4000 ms
// line of 20 characters takes 1700 ms at rate 1 and 850 ms at rate 2. A line without a usable
// length counts as 3000 ms. The 600 ms floor comes last, so a 400 ms line still sweeps for 600 ms.
qint64 sweepDurationMs(qint64 start, qint64 end, int trimmedLength, double rate) {
    const double speed = std::clamp(rate, 0.5, 2.5);
    const double lineDuration = end - start < 1 ? 3000.0 : double(end - start);
    const double textDuration = std::max(85.0 * trimmedLength, 1200.0);
    return std::max<qint64>(std::llround(std::min(lineDuration, textDuration) / speed), 600);
}

QList<double> visualLineProgress(const QStringList& visualLines, qint64 elapsedMs, qint64 sweepMs) {
    QList<double> out;
    if (visualLines.size() <= 1) {
        out.append(sweepMs > 0 ? std::clamp(double(elapsedMs) / double(sweepMs), 0.0, 1.0) : 1.0);
        return out;
    }
    double total = 0;
    QList<int> weights;
    for (const QString& l : visualLines) {
        // A weight of at least 1 keeps the total above 0 when the rows are blank.
        weights.append(std::max<int>(1, int(l.trimmed().size())));
        total += weights.last();
    }
    qint64 before = 0;
    for (int k = 0; k < visualLines.size(); ++k) {
        // Rows are swept one after another, each for a share that follows its length. Rows of 30
        // and 10 characters in 2000 ms meet at 1500, so at 1750 ms they stand at 1 and 0.5. The
        // last row ends exactly at sweepMs, which absorbs the rounding of the others.
        const qint64 boundary =
            k == visualLines.size() - 1 ? sweepMs : before + std::llround(weights[k] / total * double(sweepMs));
        double progress;
        if (elapsedMs <= before) progress = 0;
        else if (elapsedMs >= boundary) progress = 1;
        else progress = std::clamp(double(elapsedMs - before) / double(std::max<qint64>(boundary - before, 1)), 0.0, 1.0);
        out.append(progress);
        before = boundary;
    }
    return out;
}

namespace {
QHash<QString, QStringList>& visualCache() {
    static QHash<QString, QStringList> cache;
    return cache;
}

int lineCountAt(const QString& text, const QFont& font, double maxWidth) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine, because it decides how much text
        // this line takes up.
        line.setLineWidth(maxWidth);
        ++count;
    }
    layout.endLayout();
    return count;
}
}  // namespace

QStringList splitIntoVisualLines(const QString& text, const QFont& font, double maxWidth) {
    if (!std::isfinite(maxWidth) || maxWidth <= 0 || text.size() < 20) return {text};
    // pointSizeF() is -1 for a font sized in pixels, so the pixel size is used then.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    const QString key = text + u':' + QString::number(std::llround(maxWidth)) + u':'
                        + (size > 0 ? QString::number(std::llround(size)) : QStringLiteral("null"));
    QHash<QString, QStringList>& cache = visualCache();
    if (auto it = cache.constFind(key); it != cache.cend()) return *it;

    static const QRegularExpression breaks(QStringLiteral("\r?\n"));
    QStringList out;
    for (const QString& paragraph : text.split(breaks)) {
        if (paragraph.trimmed().isEmpty()) continue;
        QString current;
        for (const QString& word : paragraph.split(u' ')) {
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            // A single word wider than the row also counts as two lines or more. The test for a
            // non-empty current keeps such a word as a row of its own and avoids adding an empty
            // row before it.
            if (lineCountAt(candidate, font, maxWidth) >= 2 && !current.isEmpty()) {
                out.append(current);
                current = word;
            } else {
                current = candidate;
            }
        }
        if (!current.isEmpty()) out.append(current);
    }
    // Text made only of blank paragraphs comes back whole, so the caller always gets at least one
    // row.
    if (out.isEmpty()) out = QStringList{text};
    // The cache is emptied as a whole once it holds more than 500 entries; lists already returned
    // are separate values and stay intact.
    if (cache.size() > 500) cache.clear();
    cache.insert(key, out);
    return out;
}

int visualLinesCacheSize() { return int(visualCache().size()); }
void clearVisualLinesCache() { visualCache().clear(); }

QString sourceDisplayName(const QString& key, bool english) {
    const QString k = key.trimmed().toLower();
    if (k.isEmpty()) return english ? QStringLiteral("Unknown") : QStringLiteral("Неизвестен");
    if (k == u"spicy" || k == u"spicy_lyrics" || k == u"spotify") return QStringLiteral("Spicy Lyrics (Spotify)");
    if (k == u"apple_music") return QStringLiteral("Apple Music (Spicy Lyrics)");
    if (k == u"lrclib") return QStringLiteral("LRCLIB (Community Database)");
    if (k == u"musixmatch") return QStringLiteral("Musixmatch");
    if (k == u"yandex") return english ? QStringLiteral("Yandex Music") : QStringLiteral("Яндекс Музыка");
    if (k == u"netease") return QStringLiteral("NetEase Cloud Music");
    if (k == u"qq") return QStringLiteral("QQ Music");
    if (k == u"user") return english ? QStringLiteral("Custom File") : QStringLiteral("Пользовательский файл");
    if (k == u"cache") return english ? QStringLiteral("Local Cache") : QStringLiteral("Локальный кэш");
    // An unknown source is shown by its key as given, neither trimmed nor lowercased.
    return key;
}

QString offsetText(qint64 offsetMs, bool english) {
    // Negative numbers bring their own sign and zero gets none: "+250 ms", "-100 ms", "0 ms".
    return (offsetMs >= 1 ? QStringLiteral("+") : QString()) + QString::number(offsetMs) + u' '
           + (english ? QStringLiteral("ms") : QStringLiteral("мс"));
}

QString kindText(bool hasDocument, bool synced, bool wordLevel, bool english) {
    // Word timing is tested before line timing, since a document can have both and the finer kind
    // should be named.
    if (hasDocument && wordLevel) return english ? QStringLiteral("Syllable-by-syllable") : QStringLiteral("Послоговый");
    if (hasDocument && synced) return english ? QStringLiteral("Line-by-line") : QStringLiteral("Построчный");
    return english ? QStringLiteral("Plain text") : QStringLiteral("Без таймингов");
}

}  // namespace lyrics_view

// ---- playback clock

void LyricsPlaybackClock::update(qint64 positionUs, bool running, double speed) {
    // A repeated identical report must not move the anchor, or the running position would jump
    // back to the reported one each time. m_configured lets the first report through even if it
    // equals the initial values.
    if (m_configured && positionUs == m_position && running == m_running && speed == m_speed) return;
    m_configured = true;
    m_position = positionUs;
    m_running = running;
    m_speed = speed;
    m_anchorElapsed = m_lastElapsed;
    sync();
}

void LyricsPlaybackClock::sync() {
    if (m_running) {
        if (!m_ticking) {
            // A fresh start counts from zero, which replaces the anchor that update() has just
            // set; while ticking goes on, that anchor stays.
            m_lastElapsed = m_anchorElapsed = 0;
            m_ticking = true;
            m_restarted = true;
        }
    } else {
        m_ticking = false;
    }
}

qint64 LyricsPlaybackClock::positionUs() const {
    if (!m_running) return m_position;
    // Only the time since the last report is scaled by speed, and kCapUs limits how far the
    // position can run on without a new report. The lead is added unscaled, and only while
    // running; a stopped clock gives the reported position itself.
    const qint64 wall = std::clamp<qint64>(m_lastElapsed - m_anchorElapsed, 0, kCapUs);
    return m_position + std::llround(double(wall) * m_speed) + kLeadUs;
}

// ---- following

LyricsFollow::LyricsFollow(bool compact, LyricsClock& clock, ScrollRequest scroll)
    : m_metrics(LyricsPanelMetrics::of(compact)), m_clock(clock), m_scroll(std::move(scroll)) {}

// The pending callback captures this, so it must not outlive the object.
LyricsFollow::~LyricsFollow() { cancelTimer(); }

void LyricsFollow::cancelTimer() {
    // m_cancel is emptied before the call, so a second cancelTimer does nothing.
    if (m_cancel) std::exchange(m_cancel, nullptr)();
}

void LyricsFollow::onLayout(int activeIndex, int lineCount, bool synced) {
    m_lastLineCount = lineCount;
    if (!synced || activeIndex < 0 || activeIndex >= lineCount || activeIndex == m_activeIndex) return;
    // The index is recorded even during a user's scroll, so the same line does not trigger a
    // scroll on a later layout.
    m_activeIndex = activeIndex;
    if (!m_userScrolling) scrollToActive(activeIndex, lineCount, true);
}

void LyricsFollow::onUserDrag(int activeIndexAtDrag, int lineCount) {
    m_userScrolling = true;
    cancelTimer();
    // Each drag restarts the pause. The callback clears m_userScrolling before it scrolls, as
    // scrollToActive may refuse otherwise. It returns to the line that was active at the drag; if
    // another is active by then, the next onLayout sees a different index and moves on.
    m_cancel = m_clock.callAfter(m_metrics.userScrollPauseMs, [this, activeIndexAtDrag, lineCount] {
        m_cancel = nullptr;
        m_userScrolling = false;
        if (activeIndexAtDrag >= 0 && activeIndexAtDrag < lineCount) scrollToActive(activeIndexAtDrag, lineCount, true);
    });
}

void LyricsFollow::onTap(int index, int lineCount) {
    m_userScrolling = false;
    cancelTimer();
    scrollToActive(index, lineCount, true);
}

// Returns false without changing anything when the list is empty, the index is out of range or a
// user's scroll has priority. Reduced motion removes the animation, not the scroll, and a move
// from no active line (-1) is a jump as well.
bool LyricsFollow::scrollToActive(int index, int lineCount, bool animate) {
    if (m_reducedMotion) animate = false;
    if (lineCount == 0) return false;
    if (m_metrics.followRefusedWhileUserScrolling && m_userScrolling) return false;
    if (index < 0 || index >= lineCount) return false;
    const bool first = m_activeIndex == -1;
    m_activeIndex = index;
    m_lastFirst = first;
    if (m_scroll) m_scroll(index, animate && !first);
    return true;
}

// Gives -1 when there is nothing to scroll, NaN included. With rows of 50, a fraction of 0.4 and a
// viewport of 500, index 10 gives 500 - 200 = 300, while index 2 would be negative and becomes 0.
double LyricsFollow::estimatedOffset(int index, double viewportHeight, double maxExtent) const {
    if (!(maxExtent > 0)) return -1;
    const double estimate =
        std::max(0.0, index * m_metrics.estimateRowHeight - viewportHeight * m_metrics.estimateViewportFraction);
    return std::clamp(estimate, 0.0, maxExtent);
}

bool desktopReducedMotion() {
    // Asked once per process, so a later change of the desktop setting shows only after a restart.
    // The first call may block for up to about a second; a missing tool, a timeout or an error
    // counts as no reduction.
    static const bool reduced = [] {
        const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        if (gsettings.isEmpty()) return false;
        QProcess p;
        p.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                            QStringLiteral("enable-animations")});
        if (!p.waitForFinished(800)) {
            p.kill();
            // Gives the killed process time to end before p is destroyed.
            p.waitForFinished(200);
            return false;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
        // The key says whether animations are enabled, so the answer "false" means reduced motion;
        // trimming removes the line break.
        return p.readAllStandardOutput().trimmed() == "false";
    }();
    return reduced;
}

}  // namespace sorvane

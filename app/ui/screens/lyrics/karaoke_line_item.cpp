/*
 * Lays out and paints one lyric line that follows the playback position. A change of document,
 * index, font, alignment or width goes through rebuild(), which either places timed tokens (the
 * spring look) or splits the text into visual lines swept from one side (the progressive look).
 * While the line is active, positionMoved() turns the position into a Picture of whole-number
 * steps, compares it with the one last shown and asks for a repaint of what differs. paint() draws
 * that stored Picture, so what was compared is what appears. Any change that leaves the Picture
 * stale has to go through repaintAll().
 */
#include "karaoke_line_item.h"

#include "lyrics_panel_controller.h"

#include "core/lyrics_view/lyrics_motion.h"
#include "core/lyrics_view/lyrics_view_rules.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {
// One code unit between U+0590 (the Hebrew block) and U+08FF (the end of Arabic Extended-A) is
// enough, so a mixed line counts as right-to-left as a whole.
bool hasRtl(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x0590 && c.unicode() <= 0x08FF) return true;
    return false;
}

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(std::clamp(alpha, 0.0, 1.0))); }
// Rounds an alpha to one of 256 steps, 0.5 becoming 128, so that two looks can be compared exactly
// and whiteStep() paints the very value compared.
quint8 alphaStep(double alpha) { return quint8(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)); }
QColor whiteStep(quint8 alpha) { return QColor(255, 255, 255, alpha); }

// Splits at user-perceived characters, not code units: a letter with its combining accent, or an
// emoji made of a surrogate pair, stays in one piece.
QStringList graphemes(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int from = 0;
    while (finder.toNextBoundary() != -1) {
        const int to = finder.position();
        if (to > from) out.append(text.mid(from, to - from));
        from = to;
    }
    return out;
}

}  // namespace

// Shapes the text once so that later paints reuse its glyph runs. The huge line width keeps it all
// in a single line; wrapping has been decided by the callers before. The bounds are relative to
// the baseline's start, so their top is usually negative.
KaraokeLineItem::Shaped KaraokeLineItem::Shaped::of(const QString& text, const QFont& font) {
    Shaped shaped;
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1e9);
    layout.endLayout();
    shaped.runs = layout.glyphRuns();
    shaped.ascent = line.isValid() ? line.ascent() : 0;
    shaped.bounds = QFontMetricsF(font).boundingRect(text);
    return shaped;
}

void KaraokeLineItem::Shaped::draw(QPainter* p, const QPointF& baseline) const {
    // Glyph runs are positioned from the top of their layout line, while callers give a baseline;
    // taking off the ascent converts one to the other.
    const QPointF origin(baseline.x(), baseline.y() - ascent);
    for (const QGlyphRun& run : runs) p->drawGlyphRun(origin, run);
}

// The raster engine blends text drawn with a gradient pen pixel by pixel and hands every 256 pixels to
// its thread pool, waking four threads each time; so does a gradient fill of more than 96 spans. The
// text is drawn solid into a small layer instead, the gradient laid over it in pixel-aligned bands of
// at most 64 rows, and the layer put down: the same pixels, no threads.
void KaraokeLineItem::Shaped::draw(QPainter* p, const QPointF& baseline, const QGradient& gradient) const {
    // Works out the device pixels the text can touch: its bounds with 2 units to spare for
    // smoothed edges, mapped to the device and cut to its size and to any clip. Text wholly
    // outside leaves an empty area, and no layer is made.
    const QRectF logical = bounds.translated(baseline).adjusted(-2, -2, 2, 2);
    const QTransform toDevice = p->deviceTransform();
    QRect area = toDevice.mapRect(logical).toAlignedRect() & QRect(0, 0, p->device()->width(), p->device()->height());
    if (p->hasClipping()) area &= toDevice.mapRect(p->clipBoundingRect()).toAlignedRect();
    if (area.isEmpty()) return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // Maps logical coordinates to the layer, device mapping first and then the shift. With the
        // area starting at (120, 40), device point (130, 50) lands on layer pixel (10, 10).
        const QTransform toLayer = toDevice * QTransform::fromTranslate(-area.x(), -area.y());
        QPainter lp(&layer);
        lp.setRenderHints(p->renderHints());
        lp.setTransform(toLayer);
        lp.setPen(Qt::white);
        draw(&lp, baseline);
        lp.resetTransform();
        // SourceIn replaces the colour but multiplies it by the alpha already there, so the
        // gradient shows just where the white text was drawn. The painter now works in layer
        // pixels, hence the brush carries the logical mapping itself.
        lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QBrush brush(gradient);
        brush.setTransform(toLayer);
        for (int y = 0; y < layer.height(); y += 64) lp.fillRect(QRect(0, y, layer.width(), std::min(64, layer.height() - y)), brush);
    }
    // resetTransform() leaves the device's pixel ratio in force, so position and image are both
    // given in logical units. At a ratio of 2, a layer at device x 120 is drawn at 60 and still
    // covers its own pixels one to one.
    const qreal ratio = p->device()->devicePixelRatio();
    layer.setDevicePixelRatio(ratio);
    p->save();
    p->resetTransform();
    p->drawImage(QPointF(area.topLeft()) / ratio, layer);
    p->restore();
}

KaraokeLineItem::KaraokeLineItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setOpaquePainting(false);
}

void KaraokeLineItem::setPanel(LyricsPanelController* panel) {
    if (panel == m_panel) return;
    if (m_panel) disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    if (m_panel) {
        // A change of the active lines touches the state alone, while a new document can change
        // the text and so needs the layout done again. Both slots cope with an index the new
        // document no longer has, since line() then gives null.
        connect(m_panel, &LyricsPanelController::activeChanged, this, &KaraokeLineItem::refreshState);
        connect(m_panel, &LyricsPanelController::documentChanged, this, &KaraokeLineItem::rebuild);
    }
    rebuild();
}

void KaraokeLineItem::setIndex(int index) {
    if (index == m_index) return;
    m_index = index;
    rebuild();
}

void KaraokeLineItem::setFontFamily(const QString& family) {
    if (family == m_family) return;
    m_family = family;
    rebuild();
}

void KaraokeLineItem::setFontSize(double size) {
    if (qFuzzyCompare(size, m_fontSize)) return;
    m_fontSize = size;
    rebuild();
}

void KaraokeLineItem::setStyleMix(double mix) {
    mix = std::clamp(mix, 0.0, 1.0);
    // qFuzzyCompare is relative and of no use near 0, where 0 and 1e-13 would count as different;
    // adding 1 to both sides avoids that. The mix does not enter the layout, so a repaint is
    // enough.
    if (qFuzzyCompare(1 + mix, 1 + m_styleMix)) return;
    m_styleMix = mix;
    Q_EMIT styleMixChanged();
    repaintAll();
}

void KaraokeLineItem::setRightAligned(bool right) {
    if (right == m_rightAligned) return;
    m_rightAligned = right;
    rebuild();
}

void KaraokeLineItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Wrapping depends on the width alone. rebuild() itself sets the implicit height, so reacting
    // to height changes would make it trigger itself.
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width())) rebuild();
}

// Null without a panel or with an index outside the document. The pointer leads into the panel's
// document, so methods fetch it anew instead of storing it across a document change.
const LyricLine* KaraokeLineItem::line() const {
    if (!m_panel || m_index < 0 || m_index >= m_panel->lineCount()) return nullptr;
    return &m_panel->document().lines[m_index];
}

// Measuring, shaping and painting all take their font from here; a setting applied in just one of
// them would make the widths disagree with the glyphs. The pixel size is kept at 1 or more because
// Qt rejects 0.
QFont KaraokeLineItem::font() const {
    QFont f(m_family);
    f.setPixelSize(std::max(1, int(std::lround(m_fontSize))));
    f.setBold(true);
    f.setItalic(m_panel && m_panel->isBacking(m_index));
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return f;
}

void KaraokeLineItem::rebuild() {
    const LyricLine* l = line();
    // Everything derived from the former text goes first, so that a line that has vanished leaves
    // no tokens behind and takes no height. Shaping waits for the next paint, as several setters
    // may each cause a rebuild before it.
    m_tokens.clear();
    m_visualLines.clear();
    m_visualWidths.clear();
    m_visualShaped.clear();
    m_shapedReady = false;
    if (!l) {
        setImplicitHeight(0);
        repaintAll();
        return;
    }
    m_spring = usesSpringLine(m_panel->document(), *l);
    m_rtlLine = hasRtl(l->lineText());
    if (m_spring) layoutTokens();
    else {
        const QFont f = font();
        m_visualLines = lyrics_view::splitIntoVisualLines(l->lineText(), f, width() > 0 ? width() : -1);
        const QFontMetricsF fm(f);
        for (const QString& text : m_visualLines) m_visualWidths.append(fm.horizontalAdvance(text));
        // Rows are 1.28 times the font size, the same factor paintProgressive() uses to place
        // them. Two rows at size 28 give 71.68, rounded up to 72.
        setImplicitHeight(std::ceil(m_visualLines.size() * m_fontSize * 1.28));
    }
    // refreshState() repaints only if the active or past state changed, so the new layout needs
    // its own repaintAll().
    refreshState();
    repaintAll();
}

void KaraokeLineItem::shapeTexts() {
    if (m_shapedReady) return;
    const QFont f = font();
    for (Token& t : m_tokens) t.shaped = Shaped::of(t.text, f);
    // Appending relies on rebuild() having emptied the list; entry k here belongs to entry k of
    // m_visualLines.
    for (const QString& text : m_visualLines) m_visualShaped.append(Shaped::of(text, f));
    m_shapedReady = true;
}

double KaraokeLineItem::deviceRatio() const { return window() ? window()->effectiveDevicePixelRatio() : 1.0; }

void KaraokeLineItem::repaintAll() {
    // Dropping the stored Picture matters as much as the update: paint() would otherwise reuse the
    // old one whenever the token count still fits.
    m_shownValid = false;
    update();
}

// Tokens in groups that never break, wrapped at the separators.
void KaraokeLineItem::layoutTokens() {
    // The line must exist; rebuild() has checked it before coming here.
    const LyricLine& l = *line();
    const QFont f = font();
    const QFontMetricsF fm(f);
    const bool reduced = m_panel->reducedMotion();
    static const QRegularExpression trailing(QStringLiteral("\\s+$"));

    // A piece is either a group of tokens that must stay on one row or, with an empty group, the
    // width of a gap where a row may break.
    struct Piece { QList<Token> group; double separator = 0; };
    QList<Piece> pieces;
    QList<Token> pending;
    auto flush = [&] {
        if (!pending.isEmpty()) pieces.append(Piece{pending, 0});
        pending.clear();
    };
    for (int i = 0; i < l.words.size(); ++i) {
        const Syllable& s = l.words[i];
        // Trailing white space is split off to become the gap: "sing " gives the token "sing" and
        // a separator one space wide. Syllables without a gap between them gather in the same
        // pending group, so a word is not broken.
        const QRegularExpressionMatch m = trailing.match(s.text);
        const QString core = m.hasMatch() ? s.text.left(m.capturedStart()) : s.text;
        QString sep = m.hasMatch() ? m.captured() : QString();
        if (!core.isEmpty()) {
            const qint64 d = s.end - s.start;
            const bool rtl = hasRtl(core);
            // A syllable without a positive duration has no progress to show, so its token is not
            // animated and lookOf() leaves it still.
            if (d <= 0) {
                pending.append(Token{core, s.start, 0, false, false, false, rtl});
            } else if (l.interlude || rtl || (!s.emphasis && d < 1000) || reduced) {
                pending.append(Token{core, s.start, d, true, false, l.interlude, rtl});
            } else {
                const QStringList letters = graphemes(core);
                // An emphasised or long syllable is split into letters that sound one after
                // another, over its time less 250 ms. With 1250 ms and 5 letters, the total is
                // 1000 and they start at 0, 200, 400, 600 and 800 ms, for 200 ms each.
                // Right-to-left text does not come here, since Arabic letters shaped one by one
                // would lose their joins.
                const qint64 total = std::clamp<qint64>(d - 250, 1, qint64(1) << 30);
                const int n = int(letters.size());
                for (int k = 0; k < n; ++k)
                    pending.append(Token{letters[k], s.start + k * total / n, total / n, true, true, false, false});
            }
        }
        // Adds the space that the text leaves out, unless white space is to be taken exactly, the
        // syllable joins the next one or it is the last.
        if (sep.isEmpty() && !l.exactWhitespace && !s.joinsNext && i != l.words.size() - 1) sep = QStringLiteral(" ");
        if (!sep.isEmpty()) {
            flush();
            pieces.append(Piece{{}, fm.horizontalAdvance(sep)});
        }
    }
    // The last syllable usually has no separator after it, so its group is still pending.
    flush();

    const double avail = width() > 0 ? width() : 1e9;
    const double lineH = m_fontSize * 1.28;
    const double ascent = fm.ascent();
    double x = 0, y = 0;
    int rowStart = 0;
    auto finishRow = [&](int rowEnd) {
        // Right alignment and right-to-left lines place the row against the right edge.
        double rowRight = 0;
        for (int t = rowStart; t < rowEnd; ++t) rowRight = std::max(rowRight, m_tokens[t].box.right());
        if (m_rtlLine) {
            // Mirrors the row, so the first token ends up rightmost: with 300 available, a box
            // from 2 to 52 moves to 248 to 298.
            for (int t = rowStart; t < rowEnd; ++t) {
                QRectF& b = m_tokens[t].box;
                b.moveLeft(avail - b.right());
            }
        } else if (m_rightAligned && avail < 1e8) {
            for (int t = rowStart; t < rowEnd; ++t) m_tokens[t].box.translate(avail - rowRight, 0);
        }
        rowStart = rowEnd;
    };
    for (const Piece& piece : pieces) {
        if (piece.group.isEmpty()) {
            // A gap before the first group is dropped, so the line does not start indented.
            if (x > 0) x += piece.separator;
            continue;
        }
        double gw = 4;  // 2 px either side
        for (const Token& t : piece.group) gw += fm.horizontalAdvance(t.text);
        // A group wider than the whole row cannot break and is shrunk to fit: 400 wide with 300
        // available gives 0.75.
        const double scale = std::min(1.0, avail / gw);
        // Wraps only when the row already holds something, so a group too wide for any row does
        // not leave an empty one above it.
        if (x > 0 && x + gw * scale > avail) {
            finishRow(int(m_tokens.size()));
            x = 0;
            y += lineH;
        }
        double tx = x + 2 * scale;
        for (Token t : piece.group) {
            const double w = fm.horizontalAdvance(t.text) * scale;
            // The box has the scaled width but the font's full height, centred in the row. The
            // unscaled advance is kept beside it because painting applies the scale itself.
            t.box = QRectF(tx, y + (lineH - fm.height()) / 2, w, fm.height());
            t.groupScale = scale;
            t.advance = fm.horizontalAdvance(t.text);
            tx += w;
            m_tokens.append(t);
        }
        x += gw * scale;
    }
    finishRow(int(m_tokens.size()));
    Q_UNUSED(ascent);
    // lookOf() needs the descent to predict the baseline that paintSpring() will reach.
    m_descent = fm.descent();
    setImplicitHeight(std::ceil(y + lineH));
}

void KaraokeLineItem::refreshState() {
    const LyricLine* l = line();
    const bool active = l && m_panel->isLineActive(m_index);
    const bool past = l && m_panel->synced() && m_panel->positionMs() >= l->end;
    const bool changed = active != m_active || past != m_past;
    m_past = past;
    if (active != m_active) {
        m_active = active;
        // Position ticks are followed only while the line is active, so the other lines cost
        // nothing as playback advances.
        disconnect(m_positionConnection);
        if (active)
            m_positionConnection = connect(m_panel, &LyricsPanelController::positionAdvanced, this, &KaraokeLineItem::positionMoved);
        Q_EMIT activeChanged();
    }
    if (changed) repaintAll();
}

KaraokeLineItem::TokenLook KaraokeLineItem::lookOf(const Token& t, qint64 pos, bool reduced, bool wholeRows) const {
    TokenLook look;
    // With the mix at 0 or a token that has no animation the default look is returned, which
    // paintSpring() draws plain white at its resting place.
    if (m_styleMix <= 0 || !t.animated) return look;
    look.still = false;
    double progress = double(pos - t.start) / double(t.duration);
    // A letter's duration can be 0 after the whole-number split, for instance 1 ms shared by 4
    // letters. The division then gives infinity or NaN, and progress 0 is used.
    if (!std::isfinite(progress)) progress = 0;
    const double pr = std::clamp(progress, 0.0, 1.0);
    const double dS = t.duration / 1000.0;
    double scaleSample = 1, lift = 0;
    if (!reduced) {
        scaleSample = SpicyMotion::sample(t.dot ? SpicyMotion::DotScale : t.letter ? SpicyMotion::LetterScale : SpicyMotion::Scale,
                                          progress, dS, t.dot ? 0.7 : 0.88, t.dot ? 0.6 : 0.64);
        lift = SpicyMotion::sample(t.dot ? SpicyMotion::DotY : t.letter ? SpicyMotion::LetterY : SpicyMotion::Y, progress, dS,
                                   t.dot ? 1.25 : 1.45, 0.4)
               * (m_fontSize > 0 ? m_fontSize : 28);
    }
    // Between the two looks the token moves from its resting place, size and white towards these.
    const double mix = m_styleMix;
    // In steps of 1/64 (under half a pixel at the panel's sizes): the font engine keeps the glyphs of
    // a few scales only, and a scale new at every frame has every glyph rasterised again each frame.
    // The lift in 1/64 px too. Where the raster engine puts glyphs on whole device rows, a spring's
    // last sub-pixel wobbles mostly stay on one row and need no repaint.
    look.scale = qint16(std::lround((1 + (drawnTokenScale(scaleSample) - 1) * mix) * 64));
    look.lift = qint32(std::lround(lift * mix * 64));
    // The row stands for the device row the baseline falls on, computed with the same geometry as
    // paintSpring(); a change there must be made here too. A baseline of 40.3 at a ratio of 2 is
    // 80.6, hence row 81.
    look.row = look.lift;
    if (wholeRows) {
        const double baseline = t.box.bottom() + look.lift / 64.0 - look.scale / 64.0 * t.groupScale * m_descent;
        look.row = qint32(std::floor(baseline * deviceRatio() + 0.5));
    }
    double alpha = t.dot ? 1.0 : (pr <= 0 ? 0.35 : (pr >= 1 ? 0.85 : 1.0));
    if (t.dot)
        alpha *= reduced ? 0.35 + 0.65 * pr
                         : std::clamp(SpicyMotion::sample(SpicyMotion::DotOpacity, progress, dS, 1, 0.5), 0.0, 1.0);
    // Moves an alpha from full white at mix 0 to its own value at mix 1: 0.35 at mix 0.5 becomes
    // 0.675, or step 172.
    const auto blended = [mix](double a) { return alphaStep(1 + (a - 1) * mix); };
    const double w = t.advance;
    if (!t.dot && pr > 0 && pr < 1 && w > 0) {
        const double left = t.box.center().x() - w / 2;
        // A soft edge a fifth of the width long crosses the token. For a width of 100 at progress
        // 0.5 it runs from 40 to 60, and from 60 to 40 for right-to-left text. Near progress 0 the
        // edge lies just before the text, leaving it at 0.35, and near 1 just behind it, leaving
        // 0.85, so it meets the flat alphas on either side without a jump.
        const double v = 1.2 * pr - 0.2;
        const double s = t.rtl ? -1 : 1;
        const double a1 = std::clamp(s * (2 * v - 1), -2.0, 2.0), a2 = std::clamp(s * (2 * (v + 0.2) - 1), -2.0, 2.0);
        look.gradient = true;
        look.from = qint32(std::lround((left + (a1 + 1) / 2 * w) * 16));
        look.to = qint32(std::lround((left + (a2 + 1) / 2 * w) * 16));
        look.alpha = blended(0.85 * alpha);
        look.alphaTo = blended(0.35 * alpha);
    } else {
        look.alpha = look.alphaTo = blended(alpha);
    }
    return look;
}

KaraokeLineItem::Picture KaraokeLineItem::picture(const LyricLine& l) const {
    Picture pic;
    const qint64 pos = m_panel->positionMs();
    if (m_spring) {
        const bool reduced = m_panel->reducedMotion();
        if (m_active && l.interlude) {
            // An interlude grows in over 200 ms, fades in over 500 ms and shrinks and fades out in
            // its last 75 ms. 100 ms after the start of a long one, the scale is 0.5 (128 of 256)
            // and the opacity 0.2 (51 of 256).
            const double t = (pos - l.start) / 1000.0, d = (l.end - l.start) / 1000.0;
            const double in = std::clamp(t / 0.2, 0.0, 1.0), out = std::clamp((d - t) / 0.075, 0.0, 1.0);
            const double fade = std::clamp(t / 0.5, 0.0, 1.0);
            pic.lineScale = qint32(std::lround((reduced ? 1.0 : in * out) * 256));
            pic.lineOpacity = qint32(std::lround(fade * out * 256));
        }
        // Glyphs drawn from the raster engine's glyph cache (under 64 device px, at the largest drawn
        // scale) land on whole device rows; an interlude's own scale would move those rows.
        pic.wholeRows = !l.interlude && m_fontSize * deviceRatio() * 1.1 < 63;
        pic.tokens.reserve(m_tokens.size());
        for (const Token& t : m_tokens) pic.tokens.append(lookOf(t, pos, reduced, pic.wholeRows));
        return pic;
    }
    // An empty sweep tells paintProgressive() to draw the resting look.
    if (m_styleMix <= 0) return pic;
    const qint64 sweep = lyrics_view::sweepDurationMs(l.start, l.end, int(l.lineText().trimmed().size()), m_panel->playbackRate());
    const qint64 elapsed = std::clamp<qint64>(pos - l.start, 0, sweep);
    const QList<double> progress = lyrics_view::visualLineProgress(m_visualLines, elapsed, sweep);
    for (int k = 0; k < m_visualLines.size(); ++k) {
        // -1 marks a row not yet reached and -2 a finished one, leaving other values for the
        // front's place. The factor 1.08 lets the soft edge, 0.08 wide, clear the end as well.
        // Progress 0.5 on a row 200 wide gives 0.54 * 200 * 16 = 1728.
        const double pr = progress.value(k, 0);
        // The sweep's front in 1/16 px.
        pic.sweep.append(pr <= 0 ? -1 : pr >= 1 ? -2 : qint32(std::lround(std::clamp(pr * 1.08, 0.0, 1.08) * m_visualWidths.value(k) * 16)));
    }
    return pic;
}

QRectF KaraokeLineItem::extent(const Token& t, const TokenLook& look) const {
    const double s = look.scale / 64.0;
    // The margin allows for ink outside the box, such as overhanging glyphs; at size 28 it is
    // 11.4. The rectangle grows from the bottom centre, as the token does in paintSpring().
    const double margin = 0.3 * m_fontSize + 3;
    const QRectF& b = t.box;
    const QPointF bottomCentre(b.center().x(), b.bottom() + look.lift / 64.0);
    return QRectF(bottomCentre.x() - b.width() * s / 2 - margin, bottomCentre.y() - b.height() * s - margin,
                  b.width() * s + 2 * margin, b.height() * s + 2 * margin);
}

void KaraokeLineItem::positionMoved() {
    const LyricLine* l = line();
    if (!l) return;
    Picture now = picture(*l);
    // A change that concerns the whole line, or the lack of a valid Picture to compare with,
    // repaints everything. Past this point the tokens match one to one and can be compared singly.
    const bool sameShape = m_shownValid && now.tokens.size() == m_shown.tokens.size() && now.lineScale == m_shown.lineScale
                           && now.lineOpacity == m_shown.lineOpacity && now.sweep == m_shown.sweep;
    if (!sameShape) {
        m_shown = std::move(now);
        m_shownValid = true;
        update();
        return;
    }
    // Joins the old and the new extent of every changed token: the old one has to be cleared, the
    // new one drawn. If no step changed, nothing is repainted at all.
    QRectF dirty;
    for (qsizetype i = 0; i < now.tokens.size(); ++i)
        if (!(now.tokens[i] == m_shown.tokens[i]))
            dirty |= extent(m_tokens[i], m_shown.tokens[i]) | extent(m_tokens[i], now.tokens[i]);
    m_shown = std::move(now);
    if (!dirty.isEmpty()) update(dirty.toAlignedRect() & QRect(0, 0, int(std::ceil(width())), int(std::ceil(height()))));
}

void KaraokeLineItem::paint(QPainter* p) {
    QElapsedTimer busy;
    busy.start();
    if (const LyricLine* l = line()) {
        // Normally positionMoved() has left the Picture to draw. It is made here after
        // repaintAll(), or if its token count does not fit the layout; a progressive line is
        // expected to have none.
        if (!m_shownValid || m_shown.tokens.size() != (m_spring ? m_tokens.size() : 0)) {
            m_shown = picture(*l);
            m_shownValid = true;
        }
        shapeTexts();
        p->setRenderHint(QPainter::TextAntialiasing);
        p->setFont(font());
        if (m_spring) paintSpring(p, m_shown);
        else paintProgressive(p, m_shown);
    }
    ++LyricsPanelController::paintedLines();
    LyricsPanelController::busyNs() += busy.nsecsElapsed();
}

void KaraokeLineItem::paintProgressive(QPainter* p, const Picture& pic) {
    const QFontMetricsF fm(p->font());
    const double lineH = m_fontSize * 1.28;
    // Centres the font's height in the row, then goes down to the baseline.
    const double baseline = (lineH - fm.height()) / 2 + fm.ascent();
    // Between the two looks each alpha moves from the resting one towards the sounding one.
    const double mix = m_styleMix;
    const double resting = m_past ? 0.5 : 1.0;
    const auto blended = [&](double alpha) { return white(resting + (alpha - resting) * mix); };
    for (int k = 0; k < m_visualLines.size(); ++k) {
        const Shaped& text = m_visualShaped[k];
        const double w = m_visualWidths.value(k);
        const double x = m_rightAligned ? width() - w : 0;
        const QPointF at(x, k * lineH + baseline);
        if (mix <= 0 || pic.sweep.isEmpty()) {
            p->setPen(white(resting));
            text.draw(p, at);
            continue;
        }
        const qint32 front = pic.sweep.value(k, -1);
        if (front == -1) {
            p->setPen(blended(0.42));
        } else if (front == -2) {
            // The glow: the text spread around itself in the accent, under the white text.
            p->setPen(QColor::fromRgbF(0x62 / 255.0, 0xC3 / 255.0, 0xE5 / 255.0, float(0.4 / 5 * mix)));
            // Eight copies on a circle of radius 2.5, 45 degrees apart. Each has an alpha of 0.08
            // at full mix, and where all overlap they add up to about 0.49.
            for (int a = 0; a < 8; ++a) {
                const double r = 2.5, t = a * M_PI / 4;
                text.draw(p, at + QPointF(r * std::cos(t), r * std::sin(t)));
            }
            p->setPen(blended(1));
        } else if (w > 0) {
            // Back from 1/16 px to a share of the width: 1728 on a row 200 wide gives 0.54, so the
            // text is bright up to 0.46 and fades to the resting part by 0.54.
            const double a = front / 16.0 / w;
            const double hard = std::clamp(a, 0.0, 1.0);
            const double soft = std::clamp(a - 0.08, 0.0, 1.0);
            QLinearGradient g(x, 0, x + w, 0);
            g.setColorAt(0, blended(1));
            g.setColorAt(std::min(soft, hard), blended(1));
            g.setColorAt(hard, blended(0.42));
            g.setColorAt(1, blended(0.42));
            text.draw(p, at, g);
            continue;
        } else {
            p->setPen(Qt::white);
        }
        text.draw(p, at);
    }
}

void KaraokeLineItem::paintSpring(QPainter* p, const Picture& pic) {
    const QFontMetricsF fm(p->font());
    if (pic.lineScale != 256 || pic.lineOpacity != 256) {
        const double scale = pic.lineScale / 256.0;
        // The line scales about the middle of the edge it is aligned to, so it does not drift away
        // from that edge.
        const double ax = m_rightAligned ? width() : 0, ay = height() / 2;
        p->translate(ax, ay);
        p->scale(scale, scale);
        p->translate(-ax, -ay);
        p->setOpacity(pic.lineOpacity / 256.0);
    }
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const Token& t = m_tokens[i];
        const TokenLook& look = pic.tokens[i];
        const QRectF& b = t.box;
        if (look.still) {
            // The box keeps the full font height, so a shrunken group is centred in it. With a
            // scale of 0.75, ascent 25 and height 32, the baseline lies 18.75 + 4 = 22.75 below
            // the top.
            const QPointF at(b.left(), b.top() + fm.ascent() * t.groupScale + (1 - t.groupScale) * fm.height() / 2);
            p->setPen(white(1));
            if (t.groupScale < 1) {
                p->save();
                p->translate(at);
                p->scale(t.groupScale, t.groupScale);
                t.shaped.draw(p, QPointF(0, 0));
                p->restore();
            } else {
                t.shaped.draw(p, at);
            }
            continue;
        }
        p->save();
        const QPointF bottomCentre(b.center().x(), b.bottom());
        const double drawn = look.scale / 64.0;
        // The painter applies these calls to the glyphs last to first: bottom centre to the
        // origin, scale, back again, then the lift. The lift is therefore not scaled, and the
        // token grows upwards from its foot.
        p->translate(0, look.lift / 64.0);
        p->translate(bottomCentre);
        p->scale(drawn * t.groupScale, drawn * t.groupScale);
        p->translate(-bottomCentre);
        const QPointF local(bottomCentre.x() - t.advance / 2, b.bottom() - fm.descent());
        if (pic.wholeRows) {
            // Put on the row its look names (where the raster engine would round it to), so that one
            // look always draws the same pixels.
            const QTransform toDevice = p->deviceTransform();
            // Moves the baseline by the difference in device rows, divided by the vertical scale
            // because the shift is itself scaled: from 80.6 to row 81 at a scale of 2 is 0.2
            // units.
            if (toDevice.m22() > 0) p->translate(0, (look.row - toDevice.map(local).y()) / toDevice.m22());
        }
        if (look.gradient) {
            // The ends are in the token's unscaled coordinates, as lookOf() computed them, so the
            // edge scales and moves with the glyphs.
            QLinearGradient g(look.from / 16.0, 0, look.to / 16.0, 0);
            g.setColorAt(0, whiteStep(look.alpha));
            g.setColorAt(1, whiteStep(look.alphaTo));
            t.shaped.draw(p, local, g);
        } else {
            p->setPen(whiteStep(look.alpha));
            t.shaped.draw(p, local);
        }
        p->restore();
    }
}

}  // namespace sorvane

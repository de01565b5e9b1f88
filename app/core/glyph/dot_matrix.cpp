/*
 * Steps and samples a small dot display. tick() moves the state of the current mode on, either the
 * bar levels or the marquee offset, and isDotActive() computes each dot from that state without
 * changing it. The other mode's state stands still meanwhile, so switching back resumes it.
 */
#include "dot_matrix.h"

#include <QHash>

#include <cmath>

namespace sorvane {

namespace {
using Glyph = std::array<std::uint8_t, 5>;
const QHash<QChar, Glyph>& font5x7() {
    static const QHash<QChar, Glyph> font{
        {QChar(' '), {0x00, 0x00, 0x00, 0x00, 0x00}}, {QChar('A'), {0x7E, 0x11, 0x11, 0x11, 0x7E}},
        {QChar('E'), {0x7F, 0x49, 0x49, 0x49, 0x41}}, {QChar('G'), {0x3E, 0x41, 0x49, 0x49, 0x7A}},
        {QChar('H'), {0x7F, 0x08, 0x08, 0x08, 0x7F}}, {QChar('I'), {0x00, 0x41, 0x7F, 0x41, 0x00}},
        {QChar('L'), {0x7F, 0x40, 0x40, 0x40, 0x40}}, {QChar('N'), {0x7F, 0x04, 0x08, 0x10, 0x7F}},
        {QChar('O'), {0x3E, 0x41, 0x41, 0x41, 0x3E}}, {QChar('P'), {0x7F, 0x09, 0x09, 0x09, 0x06}},
        {QChar('R'), {0x7F, 0x09, 0x19, 0x29, 0x46}}, {QChar('S'), {0x46, 0x49, 0x49, 0x49, 0x31}},
        {QChar('T'), {0x01, 0x01, 0x7F, 0x01, 0x01}}, {QChar('V'), {0x1F, 0x20, 0x40, 0x20, 0x1F}},
        {QChar('W'), {0x7F, 0x20, 0x18, 0x20, 0x7F}}, {QChar('Y'), {0x03, 0x04, 0x78, 0x04, 0x03}},
    };
    return font;
}
}  // namespace

const QString& DotMatrix::marqueeText() {
    static const QString text = QStringLiteral(" SORVANE  NOW PLAYING  NOTHING GLYPH ");
    return text;
}

// Five glyph columns and one blank gap: 37 characters make 222 columns.
int DotMatrix::passColumns() { return int(marqueeText().size()) * 6; }

std::array<std::uint8_t, 5> DotMatrix::glyph(QChar c) { return font5x7().value(c, font5x7().value(QChar(' '))); }

DotMatrix::DotMatrix(std::uint32_t seed) : m_random(seed) {
    m_levels.fill(0.3);
    m_targets.fill(0.5);
}

void DotMatrix::tick() {
    if (m_mode == 1) {
        m_offset = (m_offset + 1) % passColumns();
        return;
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < kColumns; ++i) {
        // A bar close to its target gets a new one from 0.15 up to 1. From 0.3 towards 0.5 the gap
        // shrinks 0.2, 0.13, 0.085, 0.055, so the fourth tick draws anew.
        if (std::abs(m_levels[i] - m_targets[i]) < 0.08) m_targets[i] = 0.15 + 0.85 * unit(m_random);
        m_levels[i] += (m_targets[i] - m_levels[i]) * 0.35;
    }
}

bool DotMatrix::isDotActive(int column, int row) const {
    if (m_mode == 0) {
        // Bars grow from the bottom: level 0.3 rounds to 2 lit dots, rows 6 and 5.
        const int lit = int(std::lround(m_levels[column] * kRows));
        return kRows - 1 - row < lit;
    }
    const int x = column + m_offset;
    if (x % 6 == 5) return false;
    const QString& text = marqueeText();
    // Wraps at the text's end: x = 241 is cell 40, hence character 3, column 1.
    const QChar c = text.at((x / 6) % text.size());
    return (glyph(c)[x % 6] >> row) & 1;
}

}  // namespace sorvane

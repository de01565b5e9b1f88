#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <random>

namespace sorvane {

// The dot-matrix preview's animation: 7 rows of 21 dots showing either an equaliser of random bars
// or a marquee of a fixed text in a 5×7 font, one step per tick.
class DotMatrix {
public:
    static constexpr int kColumns = 21;
    static constexpr int kRows = 7;
    static constexpr int kTickMs = 90;
    static const QString& marqueeText();
    // One pass of the marquee in dot columns: 6 per character.
    static int passColumns();
    // The five column bytes of a character (bit 0 the top row); the space's for any other.
    static std::array<std::uint8_t, 5> glyph(QChar c);

    explicit DotMatrix(std::uint32_t seed = std::random_device{}());

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode == 1 ? 1 : 0; }
    int scrollOffset() const { return m_offset; }
    double level(int column) const { return m_levels[column]; }
    double target(int column) const { return m_targets[column]; }

    void tick();
    bool isDotActive(int column, int row) const;

private:
    int m_mode = 0;
    std::mt19937 m_random;
    std::array<double, kColumns> m_levels;
    std::array<double, kColumns> m_targets;
    int m_offset = 0;
};

}  // namespace sorvane

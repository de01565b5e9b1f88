#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace sorvane {

// Numbers that come from outside (a peer's or a service's JSON, where every number is a double) are
// turned into integers here and nowhere else: a cast of a double past the 64-bit range is undefined,
// and sums of two values near it overflow.

// The largest whole number a JSON double holds exactly (2^53). Times and counts from outside are
// held to ±this, which leaves room to add or subtract a few of them in 64 bits.
inline constexpr qint64 kMaxOutsideInteger = qint64(1) << 53;

// A JSON number as a whole number within `low` … `high` (truncated toward zero); NaN counts as 0.
inline qint64 boundedInteger(double value, qint64 low = -kMaxOutsideInteger, qint64 high = kMaxOutsideInteger) {
    if (std::isnan(value)) return std::clamp<qint64>(0, low, high);
    const double whole = std::trunc(value);
    if (whole <= static_cast<double>(low)) return low;
    if (whole >= static_cast<double>(high)) return high;
    return static_cast<qint64>(whole);
}

// A JSON number used as an id, as text: a whole number within ±2^53 in plain digits ("42"), anything
// else in full precision, so that two distinct numbers never give the same text.
inline QString numberIdText(double value) {
    if (std::trunc(value) == value && std::abs(value) <= static_cast<double>(kMaxOutsideInteger))
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 17);
}

}  // namespace sorvane

#pragma once

#include "core/platform/outside_number.h"

#include <QtGlobal>

#include <algorithm>

namespace sorvane {

// Positions and durations that come from outside (D-Bus clients, services, saved files) are held to
// this range before any arithmetic: a week of audio is past any real track and leaves room to turn it
// into microseconds or add two of them without overflow.
inline constexpr qint64 kMaxMediaMs = 7LL * 24 * 3600 * 1000;

// A position or duration: 0 … kMaxMediaMs.
constexpr qint64 boundedMediaMs(qint64 ms) { return std::clamp<qint64>(ms, 0, kMaxMediaMs); }

// An offset from the current position: −kMaxMediaMs … kMaxMediaMs.
constexpr qint64 boundedOffsetMs(qint64 ms) { return std::clamp<qint64>(ms, -kMaxMediaMs, kMaxMediaMs); }

// A position or duration given as a floating-point number of milliseconds; NaN counts as 0.
inline qint64 boundedMediaMsFromDouble(double ms) { return boundedInteger(ms, 0, kMaxMediaMs); }

// Whole seconds (a service's "lengthSeconds") as bounded milliseconds.
constexpr qint64 secondsToMediaMs(qint64 seconds) {
    return std::clamp<qint64>(seconds, 0, kMaxMediaMs / 1000) * 1000;
}

}  // namespace sorvane

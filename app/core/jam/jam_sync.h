#pragma once

#include <QtGlobal>

#include <optional>

namespace sorvane::jam {

// The clock and drift arithmetic of a listening room, apart from the service so it can be checked with
// made-up times. All times are whole milliseconds; server times are on the server's clock.

constexpr qint64 kMaxLatencyMs = 5000;
// Drift within this band is left alone; up to kSeekDriftMs it is closed by a speed change, beyond by a jump.
constexpr qint64 kRateDriftMs = 250;
constexpr qint64 kSeekDriftMs = 2500;
constexpr double kSlowRate = 0.97;
constexpr double kFastRate = 1.03;
// A start time further ahead than this is not waited for beyond it (a wrong clock estimate must not
// keep the room silent).
constexpr qint64 kMaxStartWaitMs = 10000;

struct ClockEstimate {
    qint64 latencyMs = 0;  // one way, 0..kMaxLatencyMs
    qint64 offsetMs = 0;   // server clock minus local clock
};

// From one PING/PONG exchange: the PING's time echoed, the server's time, and now when the PONG came.
// None when either time is 0 or less.
std::optional<ClockEstimate> estimateClock(qint64 clientTimeMs, qint64 serverTimeMs, qint64 nowMs);

// Where the room's track is at `serverNowMs` given the anchor; none when no time has passed since it.
std::optional<qint64> expectedPosition(qint64 anchorServerTimeMs, qint64 anchorPositionMs, qint64 serverNowMs);

struct DriftDecision {
    enum class Action { none, setRate, seek };
    Action action = Action::none;
    double rate = 1.0;       // for setRate and seek
    qint64 seekToMs = 0;     // for seek
};

// What a guest's player does about `positionMs` against `expectedMs` while playing at `currentRate`.
DriftDecision decideDrift(qint64 positionMs, qint64 expectedMs, double currentRate);

// How long to wait before a start scheduled at `startAtServerMs`: 0 when it has passed, at most
// kMaxStartWaitMs.
qint64 startDelayMs(qint64 startAtServerMs, qint64 serverNowMs);

// The pause before reconnection try number `attempts` + 1: 1 s for the first three, 3 s after.
int reconnectDelayMs(int attempts);

}  // namespace sorvane::jam

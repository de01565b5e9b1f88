/*
 * Holds the arithmetic that keeps a guest's player in step with the room. A ping exchange gives
 * the clock offset, the offset gives server time, and the room's anchor then gives the position to
 * compare the player with. The functions keep no state.
 */
#include "jam_sync.h"

#include <QtGlobal>

#include <cstdlib>

namespace sorvane::jam {

std::optional<ClockEstimate> estimateClock(qint64 clientTimeMs, qint64 serverTimeMs, qint64 nowMs) {
    if (clientTimeMs <= 0 || serverTimeMs <= 0) return std::nullopt;
    const qint64 roundTrip = nowMs - clientTimeMs;
    ClockEstimate estimate;
    estimate.latencyMs = qBound<qint64>(0, roundTrip / 2, kMaxLatencyMs);
    // PING sent at 1000, server time 6100, PONG at 1200: latency is 100 and the offset is 6100 +
    // 100 - 1200 = 5000.
    estimate.offsetMs = serverTimeMs + estimate.latencyMs - nowMs;
    return estimate;
}

std::optional<qint64> expectedPosition(qint64 anchorServerTimeMs, qint64 anchorPositionMs, qint64 serverNowMs) {
    const qint64 elapsed = serverNowMs - anchorServerTimeMs;
    if (elapsed <= 0) return std::nullopt;
    return anchorPositionMs + elapsed;
}

DriftDecision decideDrift(qint64 positionMs, qint64 expectedMs, double currentRate) {
    const qint64 drift = positionMs - expectedMs;
    const qint64 size = std::llabs(drift);
    DriftDecision decision;
    if (size <= kRateDriftMs) {
        if (currentRate != 1.0) {
            decision.action = DriftDecision::Action::setRate;
            decision.rate = 1.0;
        }
    } else if (size < kSeekDriftMs) {
        decision.action = DriftDecision::Action::setRate;
        // A player ahead by 800 ms slows to 0.97; one behind by 800 speeds up to 1.03.
        decision.rate = drift > 0 ? kSlowRate : kFastRate;
    } else {
        decision.action = DriftDecision::Action::seek;
        decision.rate = 1.0;
        decision.seekToMs = expectedMs;
    }
    return decision;
}

qint64 startDelayMs(qint64 startAtServerMs, qint64 serverNowMs) {
    return qBound<qint64>(0, startAtServerMs - serverNowMs, kMaxStartWaitMs);
}

int reconnectDelayMs(int attempts) { return attempts < 3 ? 1000 : 3000; }

}  // namespace sorvane::jam

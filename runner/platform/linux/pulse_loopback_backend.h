#pragma once

#include "spectrum_capture.h"


namespace sorvane::runner {

// Records the monitor source of the default sink of the PulseAudio server (PipeWire's pulse server
// too); the server comes from the usual client configuration (PULSE_SERVER, the user's runtime folder).
class PulseLoopbackBackend final : public LoopbackBackend {
public:
    std::unique_ptr<LoopbackStream> open(const std::atomic<bool>& keepGoing) override;
};

}  // namespace sorvane::runner

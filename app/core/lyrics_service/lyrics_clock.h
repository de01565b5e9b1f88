#pragma once

#include "core/platform/clock.h"

namespace sorvane {

// The lyrics lookup measures parking and bounds each wait on it.
using LyricsClock = Clock;

}  // namespace sorvane

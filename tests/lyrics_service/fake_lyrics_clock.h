#pragma once

#include "fake_clock.h"

namespace sorvane::test {

using FakeLyricsClock = FakeClock;

}  // namespace sorvane::test

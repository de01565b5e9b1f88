#include "allocator_policy.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvane::allocator {
namespace {
[[maybe_unused]] bool held = false;
}

void holdStartupBlocksApart() {
#if defined(__GLIBC__)
    // A lower trim bound returned a little more but cost the X11 start 20 ms in page faults.
    constexpr int kStartupMapBound = 128 * 1024;
    constexpr int kStartupTrimBound = 1024 * 1024;
    held = mallopt(M_MMAP_THRESHOLD, kStartupMapBound) == 1 && mallopt(M_TRIM_THRESHOLD, kStartupTrimBound) == 1;
#endif
}

void settle() {
#if defined(__GLIBC__)
    if (held) {
        // Fixed from here on (glibc has no way back to the sliding bounds): high enough that a
        // whole-window read-back (1280 x 720) still comes from the arenas.
        constexpr int kSteadyMapBound = 4 * 1024 * 1024;
        mallopt(M_MMAP_THRESHOLD, kSteadyMapBound);
        mallopt(M_TRIM_THRESHOLD, 2 * kSteadyMapBound);
        held = false;
    }
    malloc_trim(0);
#endif
}

}  // namespace sorvane::allocator

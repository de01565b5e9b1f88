#pragma once

namespace sorvane {

// Mesa's software rasteriser (llvmpipe: a desktop with no GPU driver) spreads every frame over one
// thread per core. Most of this window's frames are small, and woken on fifteen cores those threads
// cost more CPU than a few drawing the same frame; a whole-window frame wants more than four, though:
// on eight a search's cards reached the screen some 2 ms sooner in paired runs under Xvfb, for the
// same CPU while playing (3.6-3.8 % of a core) and 1.6 against 1.2-1.5 % idle on the setup screen.
// So at most eight. Call before any thread runs, as the environment is not guarded; a value the user
// set stands. Other drivers ignore it.
void limitSoftwareRasterThreads();

}  // namespace sorvane

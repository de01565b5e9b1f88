#pragma once

#include <cstddef>

namespace sorvane::allocator {

// The C library allocator's policy around the start-up, on glibc (elsewhere these do nothing).
//
// The start-up makes and frees many large blocks in a short time on several threads (decoded images,
// the first frames, the shader compiler's working memory). Under glibc's sliding thresholds those stay
// in the threads' arenas, at their tops, which trimming does not return: several MiB of an idle
// program. So until the start-up settles every block of 128 KiB and more is mapped on its own, and an
// arena gives back its top as soon as 1 MiB is free there.
void holdStartupBlocksApart();

// Once settled: fixed higher bounds, so that the steady frames' buffers come from the arenas without a
// system call each, and what the start-up left free goes back to the system, with the start-up's
// pages of the program's library (releaseStartupPages).
void settle();

// The start-up runs through much of the library once: its relocations and symbol tables, every
// service's set-up, the type registrations, and 64 KiB around each of those pages as the kernel maps
// them in: 8 MiB resident on the idle main screen, most of it not used again. Its read-only segments
// (code, constants, tables; never written, so every page of them is still the file's) are let go from
// this process; the pages used from here on come back from the page cache as they are touched. The
// module is the one holding `inModule` (by default this library). Returns the bytes let go.
std::size_t releaseStartupPages(const void* inModule = nullptr);

}  // namespace sorvane::allocator

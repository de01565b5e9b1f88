#pragma once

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
// system call each, and what the start-up left free goes back to the system.
void settle();

}  // namespace sorvane::allocator

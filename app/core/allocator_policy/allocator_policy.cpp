#include "allocator_policy.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace sorvane::allocator {
namespace {
[[maybe_unused]] bool held = false;

#if defined(__GLIBC__)
struct Module {
    std::uintptr_t address;
    std::size_t released = 0;
};

bool contains(const dl_phdr_info* info, std::uintptr_t address) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= start && address < start + segment.p_memsz) return true;
    }
    return false;
}

// Text relocations would have written into the read-only segments: their pages are then the
// process's own, and dropping them would lose the relocated values.
bool hasTextRelocations(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
             entry->d_tag != DT_NULL; ++entry)
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                return true;
    }
    return false;
}

int releaseReadOnlySegments(dl_phdr_info* info, std::size_t, void* data) {
    auto* module = static_cast<Module*>(data);
    if (!contains(info, module->address)) return 0;
    if (hasTextRelocations(info)) return 1;
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W)) continue;
        // Whole pages of the segment only: a page shared with a writable neighbour keeps its data.
        const std::uintptr_t start = (info->dlpi_addr + segment.p_vaddr + page - 1) & ~(page - 1);
        const std::uintptr_t end = (info->dlpi_addr + segment.p_vaddr + segment.p_memsz) & ~(page - 1);
        if (end > start && madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0)
            module->released += end - start;
    }
    return 1;
}
#endif
}  // namespace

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
    releaseStartupPages();
#endif
}

std::size_t releaseStartupPages(const void* inModule) {
#if defined(__GLIBC__)
    Module module{reinterpret_cast<std::uintptr_t>(inModule ? inModule : reinterpret_cast<const void*>(&settle))};
    dl_iterate_phdr(&releaseReadOnlySegments, &module);
    return module.released;
#else
    (void)inModule;
    return 0;
#endif
}

}  // namespace sorvane::allocator

#include "platform/av/FreedMemory.h"

#include <malloc.h>

namespace lumivane::av {

namespace {

#if defined(__GLIBC__)
// Set as the program loads, before any thread allocates. Blocks of 1 MB and more (decoded pictures,
// decoder tables, composed frames) come straight from the system and go straight back when freed: left to
// itself, glibc raises this threshold after the first such block is freed, and pictures then come from the
// heaps of the many threads that decode them, where their memory stays with the process once freed. Fewer
// heaps also leave less freed memory scattered among them.
[[gnu::constructor]] void keepLargeBlocksReturnable() {
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_ARENA_MAX, 8);
}
#endif

}  // namespace

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace lumivane::av

#pragma once

namespace lumivane::av {

// Hands memory that the program has freed but the allocator still keeps back to the system. Work on very
// large pictures leaves tens of megabytes free in each thread's heap (scaled copies, decoder tables);
// calling this before another large step keeps them from adding to its peak. Takes a few milliseconds.
// Any thread.
void returnFreedMemory();

}  // namespace lumivane::av

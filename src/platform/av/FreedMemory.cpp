#include "platform/av/FreedMemory.h"

#include <malloc.h>

namespace lumivane::av {

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace lumivane::av

#include "support/BenchHome.h"

#include <stdlib.h>

namespace lumivane::benchsupport {

BenchHome::BenchHome() : folder_("lumivane-bench-home") {
    if (folder_.made()) ::setenv("LUMIVANE_HOME", folder_.path().c_str(), 1);
}

const BenchHome& benchHome() {
    static const BenchHome home;
    return home;
}

}  // namespace lumivane::benchsupport

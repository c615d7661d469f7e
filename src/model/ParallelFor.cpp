/*
 * Calls the body in index order; a count of zero or less calls nothing.
 */
#include "model/ParallelFor.h"

namespace lumivane {

void runSerially(int count, const std::function<void(int index)>& body) {
    for (int i = 0; i < count; ++i)
        body(i);
}

}  // namespace lumivane

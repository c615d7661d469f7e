#include "platform/color/KernelChoice.h"

#include <atomic>

namespace lumivane::KernelChoice {

namespace {
std::atomic<bool> portable{false};
}  // namespace

bool vector() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && !portable.load(std::memory_order_relaxed);
}

void usePortable(bool on) { portable.store(on); }

}  // namespace lumivane::KernelChoice

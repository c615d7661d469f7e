#include "platform/color/KernelChoice.h"

#include <algorithm>
#include <atomic>

namespace lumivane::KernelChoice {

namespace {
std::atomic<Form> limit{Form::avx512};
}  // namespace

Form best() {
    static const Form form = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                     __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl")
                                 ? Form::avx512
                             : __builtin_cpu_supports("avx2") ? Form::avx2
                                                              : Form::portable;
    return form;
}

Form current() { return std::min(best(), limit.load(std::memory_order_relaxed)); }

bool vector() { return current() >= Form::avx2; }

bool wide() { return current() == Form::avx512; }

void limitTo(Form form) { limit.store(form); }

void usePortable(bool on) { limitTo(on ? Form::portable : Form::avx512); }

}  // namespace lumivane::KernelChoice

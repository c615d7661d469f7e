/*
 * Detects the processor's widest form once and starts with it; the form in use can then be changed
 * at run time, but never beyond that.
 */
#include "platform/color/KernelChoice.h"

#include <algorithm>
#include <atomic>

namespace lumivane::KernelChoice {

namespace {

Form widest() {
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl"))
        return Form::avx512;
    return __builtin_cpu_supports("avx2") ? Form::avx2 : Form::portable;
}

std::atomic<Form>& chosen() {
    static std::atomic<Form> form{best()};
    return form;
}

}  // namespace

Form best() {
    static const Form form = widest();
    return form;
}

Form current() { return chosen().load(std::memory_order_relaxed); }

bool vector() { return current() >= Form::avx2; }

bool wide() { return current() == Form::avx512; }

// Taking the smaller value relies on Form being ordered from narrowest to widest.
void limitTo(Form form) { chosen().store(std::min(best(), form)); }

// Turning it off asks for the widest form, which limitTo lowers to the detected one.
void usePortable(bool on) { limitTo(on ? Form::portable : Form::avx512); }

}  // namespace lumivane::KernelChoice

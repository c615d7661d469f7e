#pragma once

namespace lumivane {

// Which form the pixel kernels run in (CubeKernels, the compositor's row kernels): the widest the
// processor has (AVX-512, AVX2), else the portable one; every form gives the same pixels. Any thread.
namespace KernelChoice {

enum class Form { portable, avx2, avx512 };

// The widest form this processor runs.
Form best();
// The form the kernels run in now: the best, or less when limited.
Form current();
// current() is AVX2 or wider.
bool vector();
// current() is AVX-512.
bool wide();

// Runs the kernels in no wider form than `form` (Form::avx512: the best again), for checks. Not while
// kernels run.
void limitTo(Form form);
// Runs the portable forms whatever the processor (limitTo(Form::portable)), or the best again.
void usePortable(bool on);

}  // namespace KernelChoice

}  // namespace lumivane

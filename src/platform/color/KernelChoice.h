#pragma once

namespace lumivane {

// Which form the pixel kernels run in (CubeKernels, the compositor's row kernels): the vector form where
// the processor has AVX2, else the portable one, which gives the same pixels. Any thread.
namespace KernelChoice {

bool vector();
// Runs the portable forms whatever the processor, for checks. Not while kernels run.
void usePortable(bool on);

}  // namespace KernelChoice

}  // namespace lumivane

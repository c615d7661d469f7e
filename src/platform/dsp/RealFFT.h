#pragma once

#include <memory>
#include <vector>

namespace lumivane {

// A forward real FFT of a fixed power-of-two size over 32-bit floats (FFTW, single precision, estimated
// plans, so every run makes the same plan and the same values).
//
// magnitudes() gives, for bins 1 … size/2 − 1, twice the magnitude of the discrete Fourier transform at
// that bin: the scale of a packed real transform, which callers' log compressions depend on. Bin 0 holds
// the DC and Nyquist terms packed together as √(dc² + nyquist²)·2 and is rarely of use.
//
// Threads: one object per thread. Making objects is safe from any thread (plans are made under one
// process-wide lock, as FFTW's planner is not thread-safe).
class RealFFT {
public:
    // None when the size is not a power of two of at least 4, or the plan can't be made.
    static std::unique_ptr<RealFFT> make(int size);
    ~RealFFT();
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;

    int size() const { return size_; }
    // `input` holds size() samples; `out` receives size()/2 magnitudes.
    void magnitudes(const float* input, float* out);

private:
    struct Plan;
    RealFFT(int size, std::unique_ptr<Plan> plan);
    int size_;
    std::unique_ptr<Plan> plan_;
};

}  // namespace lumivane

#include "platform/dsp/RealFFT.h"

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace lumivane {

namespace {

std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

struct RealFFT::Plan {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    ~Plan() {
        std::lock_guard<std::mutex> held(plannerLock());
        if (plan) fftwf_destroy_plan(plan);
        if (in) fftwf_free(in);
        if (out) fftwf_free(out);
    }
};

std::unique_ptr<RealFFT> RealFFT::make(int size) {
    if (size < 4 || (size & (size - 1)) != 0) return nullptr;
    auto plan = std::make_unique<Plan>();
    std::lock_guard<std::mutex> held(plannerLock());
    plan->in = fftwf_alloc_real(static_cast<std::size_t>(size));
    plan->out = fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
    if (!plan->in || !plan->out) return nullptr;
    plan->plan = fftwf_plan_dft_r2c_1d(size, plan->in, plan->out, FFTW_ESTIMATE);
    if (!plan->plan) return nullptr;
    return std::unique_ptr<RealFFT>(new RealFFT(size, std::move(plan)));
}

RealFFT::RealFFT(int size, std::unique_ptr<Plan> plan) : size_(size), plan_(std::move(plan)) {}

RealFFT::~RealFFT() = default;

void RealFFT::magnitudes(const float* input, float* out) {
    std::memcpy(plan_->in, input, sizeof(float) * static_cast<std::size_t>(size_));
    fftwf_execute(plan_->plan);
    const int half = size_ / 2;
    const fftwf_complex* bins = plan_->out;
    const float dc = bins[0][0], nyquist = bins[half][0];
    out[0] = 2.0f * std::sqrt(dc * dc + nyquist * nyquist);
    for (int k = 1; k < half; ++k) out[k] = 2.0f * std::hypot(bins[k][0], bins[k][1]);
}

}  // namespace lumivane

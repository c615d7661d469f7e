/*
 * Opens the default output through PortAudio and feeds its callback from the shared mixer. A
 * Stream object owns the library's initialisation and the open stream, so every early return in
 * open() undoes just what was done so far. Once the stream runs, ownership passes to the device,
 * whose destructor ends it.
 */
#include "platform/audio/PortAudioDevice.h"

#include <portaudio.h>

#include "platform/audio/PlaybackTuning.h"

namespace lumivane {

struct PortAudioDevice::Stream {
    PaStream* stream = nullptr;
    bool initialized = false;

    // Stop, close, terminate, in that order. Pa_Terminate must match a successful Pa_Initialize,
    // hence the flag.
    ~Stream() {
        if (stream) {
            Pa_StopStream(stream);
            Pa_CloseStream(stream);
        }
        if (initialized) Pa_Terminate();
    }
};

namespace {

int renderCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                   PaStreamCallbackFlags, void* userData) {
    auto* device = static_cast<PortAudioDevice*>(userData);
    double ahead = device->outputLatency();
    // Zero time stamps count as absent. With a DAC time of 10.030 and a current time of 10.010 the
    // first frame is heard 0.020 s from now; a negative or overlong difference falls back to the
    // stream's latency.
    if (time && time->outputBufferDacTime > 0 && time->currentTime > 0) {
        const double stamped = time->outputBufferDacTime - time->currentTime;
        if (stamped >= 0 && stamped <= tuning::latencyCap) ahead = stamped;
    }
    device->render(static_cast<float*>(output), static_cast<int>(frames), device->clock().now() + ahead);
    return paContinue;
}

}  // namespace

PortAudioDevice::PortAudioDevice(HostClock clock, double rate)
    : AudioDevice(std::move(clock), rate), stream_(std::make_unique<Stream>()) {}

PortAudioDevice::~PortAudioDevice() { stream_.reset(); }  // stops the callback before the mixer goes

std::shared_ptr<PortAudioDevice> PortAudioDevice::open(HostClock clock) {
    auto stream = std::make_unique<Stream>();
    if (Pa_Initialize() != paNoError) return nullptr;
    stream->initialized = true;
    const PaDeviceIndex index = Pa_GetDefaultOutputDevice();
    if (index == paNoDevice) return nullptr;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info || info->maxOutputChannels < 2) return nullptr;
    const double rate = info->defaultSampleRate > 0 ? info->defaultSampleRate : tuning::outputRate;

    // Created before the stream opens because the callback receives its raw pointer as user data.
    std::shared_ptr<PortAudioDevice> device(new PortAudioDevice(std::move(clock), rate));
    PaStreamParameters parameters{};
    parameters.device = index;
    parameters.channelCount = 2;
    parameters.sampleFormat = paFloat32;
    parameters.suggestedLatency = info->defaultLowOutputLatency;
    if (Pa_OpenStream(&stream->stream, nullptr, &parameters, rate, paFramesPerBufferUnspecified, paNoFlag,
                      renderCallback, device.get()) != paNoError) {
        // Leaves the destructor nothing to stop or close, only the library to terminate.
        stream->stream = nullptr;
        return nullptr;
    }
    if (const PaStreamInfo* streamInfo = Pa_GetStreamInfo(stream->stream))
        device->setOutputLatency(streamInfo->outputLatency);
    // The latency is set before this, as the first callback may come at once and fall back on it.
    if (Pa_StartStream(stream->stream) != paNoError) return nullptr;
    // Replaces the empty Stream from the constructor. The callback may already be running, but it
    // never touches stream_.
    device->stream_ = std::move(stream);
    return device;
}

}  // namespace lumivane

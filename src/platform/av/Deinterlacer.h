#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "model/Result.h"
#include "platform/av/AvHandles.h"

struct AVFilterGraph;
struct AVFilterContext;

namespace lumivane::av {

// Turns the interlaced pictures of one video stream into progressive ones, a picture for each picture:
// libavfilter's motion-adaptive deinterlacer (bwdif) keeps the field shown first and rebuilds the other
// where things moved, from that field and the fields of the pictures either side; where nothing moved it
// keeps both fields. Progressive pictures among them pass through as they are (the same memory).
//
// The filter looks one picture ahead: a picture comes out once the next one has gone in, or at finish().
// Pictures come out in the order they went in, each with its own timestamp and the time given with it.
// A picture of another size or format than the ones before ends the run of those (they come out first)
// and starts a new one. A format the filter doesn't take passes through as it is.
//
// Made only for a stream that has shown an interlaced picture, so that progressive decoding never pays for
// it. Confined to one thread at a time, as its decoder is.
class Deinterlacer {
public:
    // Whether a decoded picture is interlaced: the decoder says so, or, for decoders that tell nothing of
    // fields, the stream's field order (`streamOrder`, an AVFieldOrder) does. A picture found interlaced
    // by its stream's field order is marked so, with that order's first field.
    static bool interlaced(AVFrame& frame, int streamOrder);
    // The same deinterlacing as a filter for the ffmpeg program's "-vf": pictures its decoder marks
    // interlaced are deinterlaced alike, the others pass through.
    static std::string filter();

    // `threads`: the filter's threads (it works on bands of rows at once).
    explicit Deinterlacer(int threads);
    ~Deinterlacer();
    Deinterlacer(const Deinterlacer&) = delete;
    Deinterlacer& operator=(const Deinterlacer&) = delete;

    // Takes `frame`'s picture, leaving `frame` empty; `time` comes out with it.
    Result<void> put(AVFrame& frame, double time);
    // No more pictures: the one held back comes out too. put() may start a new run afterwards.
    Result<void> finish();
    // The next picture out, moved into `into` (whose old content is dropped), with its time; false when
    // none is ready.
    bool take(AVFrame& into, double& time);

    // Pictures made by the filter so far (not those passed through), for checks.
    int made() const { return made_; }

private:
    struct Graph;
    struct Held {
        std::int64_t number = 0;
        std::int64_t pts = 0;
        double time = 0;
        bool interlaced = false;
    };
    Result<void> start(const AVFrame& frame);
    Result<void> drain();

    int threads_ = 1;
    std::unique_ptr<Graph> graph_;
    int width_ = 0, height_ = 0, format_ = -1;
    bool passing_ = false;  // the run's format is one the filter doesn't take
    std::deque<Held> held_;  // pictures in the filter, in the order they went in
    struct Ready {
        FramePtr frame;
        double time = 0;
    };
    std::deque<Ready> ready_;
    std::int64_t nextNumber_ = 0;
    int made_ = 0;
};

}  // namespace lumivane::av

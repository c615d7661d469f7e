#include "platform/av/Deinterlacer.h"

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include "platform/av/AvError.h"

namespace lumivane::av {

namespace {

struct GraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};

// One picture for each picture (the field shown first kept), only pictures marked interlaced, the field
// order each picture is marked with.
constexpr const char* filterName = "bwdif";
constexpr const char* filterOptions = "mode=send_frame:parity=auto:deint=interlaced";

const std::string context = "Couldn't deinterlace a picture";

}  // namespace

struct Deinterlacer::Graph {
    std::unique_ptr<AVFilterGraph, GraphDeleter> graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
};

std::string Deinterlacer::filter() { return std::string(filterName) + "=" + filterOptions; }

bool Deinterlacer::interlaced(AVFrame& frame, int streamOrder) {
    if (frame.interlaced_frame) return true;
    // The mixed orders are read as files carry them for woven pictures: after the field that comes first
    // (FFmpeg writes "tb" for woven pictures whose top field comes first, "bt" for bottom first).
    switch (static_cast<AVFieldOrder>(streamOrder)) {
        case AV_FIELD_TT:
        case AV_FIELD_TB:
            frame.interlaced_frame = 1;
            frame.top_field_first = 1;
            return true;
        case AV_FIELD_BB:
        case AV_FIELD_BT:
            frame.interlaced_frame = 1;
            frame.top_field_first = 0;
            return true;
        default:
            return false;
    }
}

Deinterlacer::Deinterlacer(int threads) : threads_(threads < 1 ? 1 : threads) {}
Deinterlacer::~Deinterlacer() = default;

// A graph of three filters, source → bwdif → sink, for pictures of `frame`'s size and format. Formats the
// filter doesn't take are not converted for it (that would change what the decoder gives for a picture
// that is then hardly better): they pass through.
Result<void> Deinterlacer::start(const AVFrame& frame) {
    width_ = frame.width;
    height_ = frame.height;
    format_ = frame.format;
    passing_ = false;
    auto graph = std::make_unique<Graph>();
    graph->graph.reset(avfilter_graph_alloc());
    if (!graph->graph) return avError(AVERROR(ENOMEM), context);
    graph->graph->nb_threads = threads_;
    avfilter_graph_set_auto_convert(graph->graph.get(), AVFILTER_AUTO_CONVERT_NONE);
    const AVRational aspect = frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0
                                  ? frame.sample_aspect_ratio
                                  : AVRational{1, 1};
    const std::string sourceOptions = "video_size=" + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                                      ":pix_fmt=" + std::to_string(frame.format) + ":time_base=1/1:pixel_aspect=" +
                                      std::to_string(aspect.num) + "/" + std::to_string(aspect.den);
    AVFilterContext* deinterlace = nullptr;
    int rc = avfilter_graph_create_filter(&graph->source, avfilter_get_by_name("buffer"), "in", sourceOptions.c_str(),
                                          nullptr, graph->graph.get());
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&deinterlace, avfilter_get_by_name(filterName), "deinterlace", filterOptions,
                                          nullptr, graph->graph.get());
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&graph->sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                          graph->graph.get());
    if (rc >= 0) rc = avfilter_link(graph->source, 0, deinterlace, 0);
    if (rc >= 0) rc = avfilter_link(deinterlace, 0, graph->sink, 0);
    if (rc == AVERROR(ENOMEM)) return avError(rc, context);
    if (rc >= 0 && avfilter_graph_config(graph->graph.get(), nullptr) >= 0)
        graph_ = std::move(graph);
    else
        passing_ = true;
    return {};
}

Result<void> Deinterlacer::put(AVFrame& frame, double time) {
    const bool sameRun = (graph_ || passing_) && frame.width == width_ && frame.height == height_ &&
                         frame.format == format_;
    if (!sameRun) {
        if (auto ended = finish(); !ended) return ended;
        if (auto started = start(frame); !started) return started;
    }
    if (passing_) {
        FramePtr out = makeFrame();
        if (!out) return avError(AVERROR(ENOMEM), context);
        av_frame_move_ref(out.get(), &frame);
        ready_.push_back({std::move(out), time});
        return {};
    }
    // The filter's timestamps are the pictures' numbers, so that each picture out is known for sure.
    const Held held{nextNumber_++, frame.pts, time, frame.interlaced_frame != 0};
    frame.pts = held.number;
    if (int rc = av_buffersrc_add_frame_flags(graph_->source, &frame, 0); rc < 0) {
        av_frame_unref(&frame);
        return avError(rc, context);
    }
    held_.push_back(held);
    return drain();
}

Result<void> Deinterlacer::finish() {
    if (graph_) {
        if (int rc = av_buffersrc_add_frame_flags(graph_->source, nullptr, 0); rc < 0) return avError(rc, context);
        auto drained = drain();
        graph_.reset();
        held_.clear();
        if (!drained) return drained;
    }
    passing_ = false;
    return {};
}

Result<void> Deinterlacer::drain() {
    for (;;) {
        FramePtr out = makeFrame();
        if (!out) return avError(AVERROR(ENOMEM), context);
        const int rc = av_buffersink_get_frame(graph_->sink, out.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
        if (rc < 0) return avError(rc, context);
        // The filter counts time in half pictures: a picture's timestamp comes out doubled.
        const std::int64_t number = out->pts == AV_NOPTS_VALUE ? -1 : out->pts / 2;
        while (!held_.empty() && held_.front().number < number) held_.pop_front();
        if (held_.empty() || held_.front().number != number) continue;  // not a picture that went in
        const Held held = held_.front();
        held_.pop_front();
        out->pts = held.pts;
        if (held.interlaced) ++made_;
        ready_.push_back({std::move(out), held.time});
    }
}

bool Deinterlacer::take(AVFrame& into, double& time) {
    if (ready_.empty()) return false;
    av_frame_unref(&into);
    av_frame_move_ref(&into, ready_.front().frame.get());
    time = ready_.front().time;
    ready_.pop_front();
    return true;
}

}  // namespace lumivane::av

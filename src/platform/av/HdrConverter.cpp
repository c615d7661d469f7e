#include "platform/av/HdrConverter.h"

#include "platform/av/AvError.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

namespace lumivane::av {

namespace {

constexpr const char* chain =
    "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
    "zscale=t=bt709:m=bt709:r=tv,format=yuv420p";

struct GraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};

struct Shape {
    int width = 0, height = 0, format = -1;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    bool operator==(const Shape&) const = default;
};

Shape shapeOf(const AVFrame& frame) {
    return {frame.width, frame.height, frame.format, frame.color_trc, frame.color_primaries, frame.colorspace,
            frame.color_range};
}

}  // namespace

struct HdrConverter::Graph {
    std::unique_ptr<AVFilterGraph, GraphDeleter> graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    Shape shape;
};

HdrConverter::HdrConverter() : output_(makeFrame()) {}
HdrConverter::~HdrConverter() = default;

bool HdrConverter::isHDR(const AVFrame& frame) {
    return frame.color_trc == AVCOL_TRC_ARIB_STD_B67 || frame.color_trc == AVCOL_TRC_SMPTE2084;
}

std::string HdrConverter::referenceFilter() { return chain; }

Result<const AVFrame*> HdrConverter::convert(const AVFrame& frame) {
    const std::string context = "Couldn't convert a high-dynamic-range picture";
    const Shape shape = shapeOf(frame);
    if (!graph_ || !(graph_->shape == shape)) {
        graph_.reset();
        auto graph = std::make_unique<Graph>();
        graph->graph.reset(avfilter_graph_alloc());
        if (!graph->graph) return avError(AVERROR(ENOMEM), context);
        graph->graph->nb_threads = 0;
        const AVRational aspect = frame.sample_aspect_ratio.num > 0 ? frame.sample_aspect_ratio : AVRational{1, 1};
        const std::string args = "video_size=" + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                                 ":pix_fmt=" + std::to_string(frame.format) + ":time_base=1/90000:pixel_aspect=" +
                                 std::to_string(aspect.num) + "/" + std::to_string(aspect.den);
        int rc = avfilter_graph_create_filter(&graph->source, avfilter_get_by_name("buffer"), "in", args.c_str(),
                                              nullptr, graph->graph.get());
        if (rc < 0) return avError(rc, context);
        rc = avfilter_graph_create_filter(&graph->sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                          graph->graph.get());
        if (rc < 0) return avError(rc, context);

        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        if (!outputs || !inputs) {
            avfilter_inout_free(&outputs);
            avfilter_inout_free(&inputs);
            return avError(AVERROR(ENOMEM), context);
        }
        outputs->name = av_strdup("in");
        outputs->filter_ctx = graph->source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = graph->sink;
        rc = avfilter_graph_parse_ptr(graph->graph.get(), chain, &inputs, &outputs, nullptr);
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        if (rc < 0) return avError(rc, context);
        if ((rc = avfilter_graph_config(graph->graph.get(), nullptr)) < 0) return avError(rc, context);
        graph->shape = shape;
        graph_ = std::move(graph);
    }

    FramePtr input = makeFrame();
    if (!input) return avError(AVERROR(ENOMEM), context);
    if (int rc = av_frame_ref(input.get(), &frame); rc < 0) return avError(rc, context);
    if (int rc = av_buffersrc_add_frame_flags(graph_->source, input.get(), AV_BUFFERSRC_FLAG_KEEP_REF); rc < 0) {
        graph_.reset();
        return avError(rc, context);
    }
    av_frame_unref(output_.get());
    if (int rc = av_buffersink_get_frame(graph_->sink, output_.get()); rc < 0) {
        graph_.reset();
        return avError(rc, context);
    }
    return static_cast<const AVFrame*>(output_.get());
}

}  // namespace lumivane::av

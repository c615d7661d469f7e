// EditorModel: the timeline's zoom and scroll limits, and the report lines of scripted runs.
//
// Row coordinates grow downward from the top of the track area:
//
//     26   band above the rows (left out of the visible height too)
//     31   caption lane, only with a caption track
//     V    (rowHeight + 1) per video track
//     9    gap; its middle is the divider between video and audio
//     A    (rowHeight + 1) per audio track
//     26   margin
//
// The scrollable canvas is centred on the divider.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "editor/EditorModel.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

constexpr double bandHeight = 26;
constexpr double captionLane = 31;
constexpr double minimumVisibleHeight = 40;
constexpr double maximumZoom = 2400;
constexpr double minimumRowHeight = 30;
constexpr double maximumRowHeight = 110;
constexpr double fittedRowHeight = 62;

// Seconds of timeline the horizontal scroll covers.
double timelineSpan(const Project& project) { return std::max(30.0, duration(project) * 1.3 + 10); }

}  // namespace

double EditorModel::captionLaneHeight() const { return project_.captions ? captionLane : 0; }

double EditorModel::visibleHeight() const { return std::max(view_->viewHeight() - bandHeight, minimumVisibleHeight); }

double EditorModel::contentHeightAt(double rowHeight) const {
    return bandHeight + captionLaneHeight() + (rowHeight + 1) * static_cast<double>(project_.videoTracks.size()) + 4.5;
}

double EditorModel::rowsHeightAt(double rowHeight) const {
    const auto tracks = static_cast<double>(project_.videoTracks.size() + project_.audioTracks.size());
    return (rowHeight + 1) * tracks + captionLaneHeight() + 61;
}

double EditorModel::canvasHeightAt(double rowHeight) const {
    const double visible = visibleHeight();
    const double content = contentHeightAt(rowHeight);
    return std::max({visible, visible * rowHeight / minimumRowHeight, 2 * content, 2 * (rowsHeightAt(rowHeight) - content)});
}

double EditorModel::timelineContentHeight() const { return contentHeightAt(view_->rowHeight()); }
double EditorModel::timelineRowsHeight() const { return rowsHeightAt(view_->rowHeight()); }
double EditorModel::timelineCanvasHeight() const { return canvasHeightAt(view_->rowHeight()); }
double EditorModel::minScrollY() const { return timelineContentHeight() - timelineCanvasHeight() / 2; }

std::pair<double, double> EditorModel::maxScrollY() const {
    const double visible = visibleHeight();
    return {timelineContentHeight() + timelineCanvasHeight() / 2 - visible, visible};
}

double EditorModel::centredScrollY() const { return timelineContentHeight() - visibleHeight() / 2; }
double EditorModel::verticalVisibleFraction() const { return visibleHeight() / timelineCanvasHeight(); }
double EditorModel::minimumZoom() const { return std::max(0.05, view_->viewWidth() / timelineSpan(project_)); }

double EditorModel::maxScrollX() const {
    return std::max(0.0, timelineSpan(project_) * view_->pps() - view_->viewWidth());
}

std::pair<double, double> EditorModel::verticalScrollMetrics(double rowHeight) const {
    const double canvas = canvasHeightAt(rowHeight);
    return {visibleHeight() / canvas, canvas};
}

void EditorModel::setViewport(std::optional<double> pps, std::optional<double> scrollX, std::optional<double> scrollY,
                              std::optional<double> rowHeight) {
    // A value that is not finite would pass through the limits below and spoil every later position.
    for (std::optional<double>* value : {&pps, &scrollX, &scrollY, &rowHeight})
        if (*value && !std::isfinite(**value)) value->reset();
    if (rowHeight) view_->setRowHeight(std::clamp(std::round(*rowHeight), minimumRowHeight, maximumRowHeight));

    view_->setPps(std::min(std::max(pps.value_or(view_->pps()), minimumZoom()), maximumZoom));
    view_->setScrollX(std::min(std::max(scrollX.value_or(view_->scrollX()), 0.0), maxScrollX()));

    // The upper limit wins when the two cross.
    const double y = std::max(scrollY.value_or(view_->scrollY()), minScrollY());
    view_->setScrollY(std::min(y, maxScrollY().first));

    lastRowsAbove_ = timelineContentHeight();
}

bool EditorModel::keepRowsInPlace() {
    const double above = timelineContentHeight();
    if (!(lastRowsAbove_ > 0) || above == lastRowsAbove_) return false;
    setViewport(std::nullopt, std::nullopt, view_->scrollY() + above - lastRowsAbove_);
    return true;
}

void EditorModel::zoom(double targetPps) {
    const double p = std::min(maximumZoom, std::max(minimumZoom(), targetPps));
    if (std::abs(p - view_->pps()) <= 1e-9) return;
    // Keep the playhead where it is on screen; centre it when it is out of view.
    double x = view_->pps() * playhead - view_->scrollX();
    if (!(x >= 0 && x <= view_->viewWidth())) x = view_->viewWidth() / 2;
    setViewport(p, p * playhead - x);
}

void EditorModel::zoomToFit() { setViewport((view_->viewWidth() - 80) / std::max(1.0, duration(project_)), 0.0); }

void EditorModel::fitRowsToView() {
    const double h = visibleHeight() + 15;
    const auto tracks = std::max<std::size_t>(1, project_.videoTracks.size() + project_.audioTracks.size());
    const double r = std::min(fittedRowHeight, (h - 61 - captionLaneHeight() - 6) / static_cast<double>(tracks) - 1);
    setViewport(std::nullopt, std::nullopt, std::nullopt, r);
    const double rows = timelineRowsHeight();
    setViewport(std::nullopt, std::nullopt, rows <= h ? (rows - h) / 2 : 0.0);
}

void EditorModel::centreRows() { setViewport(std::nullopt, std::nullopt, centredScrollY()); }

std::pair<double, double> EditorModel::rowUnits(double y) const {
    const double row = view_->rowHeight();
    struct Segment {
        double length;
        bool scales;
    };
    // The caption lane lies above the new-video band when there is one.
    std::vector<Segment> segments{{captionLaneHeight(), false}, {bandHeight, false}};
    for (std::size_t i = 0; i < project_.videoTracks.size(); ++i) segments.insert(segments.end(), {{row, true}, {1, false}});
    segments.push_back({9, false});
    for (std::size_t i = 0; i < project_.audioTracks.size(); ++i) segments.insert(segments.end(), {{row, true}, {1, false}});
    segments.push_back({bandHeight, false});

    double fixed = std::min(y, 0.0);
    double rows = 0;
    double t = 0;
    for (const Segment& segment : segments) {
        const double covered = std::min(segment.length, std::max(0.0, y - t));
        if (segment.scales) rows += covered / row;
        else fixed += covered;
        t += segment.length;
    }
    fixed += std::max(y - t, 0.0);
    return {fixed, rows};
}

std::vector<std::string> EditorModel::transcriptLines(const std::vector<TimedWord>& words) {
    std::vector<std::string> lines;
    for (const TimedWord& word : words) {
        lines.push_back(fixedText(word.start, 2) + "-" + fixedText(word.end, 2) + " " + word.text);
    }
    return lines;
}

std::vector<std::string> EditorModel::sceneTagLines(const std::vector<std::pair<std::string, double>>& tags) {
    std::vector<std::string> lines;
    for (const auto& [name, confidence] : tags) {
        // The shortest decimal text that reads back as the same number.
        char number[32];
        auto written = std::to_chars(number, number + sizeof number, confidence);
        lines.push_back(name + " " + std::string(number, written.ptr));
    }
    return lines;
}

}  // namespace lumivane

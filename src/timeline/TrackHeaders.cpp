#include "timeline/TrackHeaders.h"

#include <QPainter>

#include <cmath>
#include <set>

#include "editor/EditorModel.h"
#include "settings/Hairline.h"
#include "settings/Palette.h"
#include "timeline/AddTrackButton.h"
#include "timeline/CaptionHeader.h"
#include "timeline/TimelineCoordinates.h"
#include "timeline/TimelineLayout.h"
#include "timeline/TrackHeader.h"

namespace lumivane {

namespace {

constexpr double ruler = TimelineCoordinates::rulerHeight;

// The block beside the canvas's ruler, over the rows scrolled up under it.
class CornerBlock : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::panelColor());
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Hairline::color(false));
    }
};

QRect placed(double layoutY, double height, double scrollY) {
    const double top = std::round(layoutY + ruler - scrollY);
    return QRect(0, static_cast<int>(top), TrackHeaders::columnWidth, static_cast<int>(std::round(height)));
}

}  // namespace

TrackHeaders::TrackHeaders(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedWidth(columnWidth);
    EditorModel* m = &model;
    caption_ = new CaptionHeader(model, this);
    addVideo_ = new AddTrackButton(QStringLiteral("Video"), [m] { m->addTrack(TrackKind::video); }, this);
    addAudio_ = new AddTrackButton(QStringLiteral("Audio"), [m] { m->addTrack(TrackKind::audio); }, this);
    corner_ = new CornerBlock(this);
    connect(&model, &EditorModel::projectChanged, this, &TrackHeaders::rebuild);
    TimelineViewState& view = model.view();
    connect(&view, &TimelineViewState::scrollYChanged, this, &TrackHeaders::place);
    connect(&view, &TimelineViewState::rowHeightChanged, this, &TrackHeaders::place);
    rebuild();
}

TrackHeader* TrackHeaders::header(const Uuid& track) const {
    const auto found = headers_.find(track);
    return found == headers_.end() ? nullptr : found->second;
}

void TrackHeaders::rebuild() {
    const Project& project = model_.project();
    const TimelineLayout layout(project, model_.view().rowHeight());
    std::set<Uuid> shown;
    for (const TimelineLayout::Row& row : layout.rows) {
        const Track& track = row.track;
        shown.insert(track.id);
        TrackHeader*& header = headers_[track.id];
        if (!header) {
            header = new TrackHeader(model_, this);
            header->show();
        }
        const bool audio = track.kind == TrackKind::audio;
        const std::size_t ofKind = audio ? project.audioTracks.size() : project.videoTracks.size();
        header->setTrack(track, QStringLiteral("%1%2").arg(audio ? "A" : "V").arg(row.index + 1), ofKind > 1);
    }
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (shown.count(it->first)) {
            ++it;
            continue;
        }
        delete it->second;
        it = headers_.erase(it);
    }
    caption_->refresh();
    place();
}

void TrackHeaders::place() {
    const Project& project = model_.project();
    const double scrollY = model_.view().scrollY();
    const TimelineLayout layout(project, model_.view().rowHeight());
    for (const TimelineLayout::Row& row : layout.rows)
        if (TrackHeader* h = header(row.track.id)) h->setGeometry(placed(row.y, row.height, scrollY));
    const bool lane = layout.captionY && project.captions;
    caption_->setVisible(lane);
    if (lane) caption_->setGeometry(placed(*layout.captionY, CaptionHeader::laneHeight, scrollY));
    addVideo_->setGeometry(placed(layout.videoZoneY, TimelineLayout::bandHeight, scrollY));
    addAudio_->setGeometry(placed(layout.audioZoneY, TimelineLayout::bandHeight, scrollY));
    corner_->setGeometry(0, 0, columnWidth, static_cast<int>(ruler));
    corner_->raise();
}

void TrackHeaders::resizeEvent(QResizeEvent*) { place(); }

void TrackHeaders::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::bgColor());
}

}  // namespace lumivane

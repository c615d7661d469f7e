#pragma once

#include <QWidget>

#include <map>

#include "model/Uuid.h"

namespace lumivane {

class AddTrackButton;
class CaptionHeader;
class EditorModel;
class TrackHeader;

// The 176-point column left of the timeline canvas: a header level with every track row, the caption
// lane's header, the two bands that add a track, and on top the corner block beside the ruler. Rows sit
// at their layout y + 26 − scrollY, from the same row layout and scroll as the canvas, so rows scrolled up
// pass under the corner block and rows below the column are cut off. Headers are made once per track and
// moved and updated in place; a track's header goes when the track goes.
//
// Thread contract: main thread only.
class TrackHeaders : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 176;

    explicit TrackHeaders(EditorModel& model, QWidget* parent = nullptr);

    // The header of a track, or null when the track has no row.
    TrackHeader* header(const Uuid& track) const;
    std::size_t headerCount() const { return headers_.size(); }
    // Shown only while the layout has a caption lane.
    CaptionHeader& captionHeader() const { return *caption_; }
    AddTrackButton& addVideoButton() const { return *addVideo_; }
    AddTrackButton& addAudioButton() const { return *addAudio_; }
    QWidget& corner() const { return *corner_; }

    // Makes, updates and places the headers after the project (new and gone tracks, labels, toggles).
    void rebuild();
    // Places everything after the row height and scroll.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    EditorModel& model_;
    std::map<Uuid, TrackHeader*> headers_;
    CaptionHeader* caption_;
    AddTrackButton* addVideo_;
    AddTrackButton* addAudio_;
    QWidget* corner_;
};

}  // namespace lumivane

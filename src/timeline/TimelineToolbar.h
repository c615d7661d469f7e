#pragma once

#include <QWidget>

namespace lumivane {

class EditorModel;
class IconButton;
class RangeReadout;
class TextAction;
class ThemeStore;
class ToggleChip;
class ToolKey;

// The 44-point strip on top of the timeline panel. Left: the tool picker (Select, Cut), Split and Delete,
// and the in/out readout while a point is set; right: the Strip, Snap, Sticky, Skim and Audio toggles and
// Zoom to Fit. Every control shows the editor's state and calls its commands; the toolbar keeps nothing of
// its own but hover. Its buttons take no focus, so a click leaves the keyboard with the canvas; the
// shortcuts named in the tooltips belong to the window.
//
// Thread contract: main thread only.
class TimelineToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 44;

    TimelineToolbar(EditorModel& model, ThemeStore& themes, QWidget* parent = nullptr);

    ToolKey& selectKey() const { return *select_; }
    ToolKey& cutKey() const { return *cut_; }
    TextAction& splitAction() const { return *split_; }
    TextAction& deleteAction() const { return *delete_; }
    RangeReadout& readout() const { return *readout_; }
    // Whether the readout is in the strip now.
    bool showsReadout() const;
    ToggleChip& stripChip() const { return *strip_; }
    ToggleChip& snapChip() const { return *snap_; }
    ToggleChip& stickyChip() const { return *sticky_; }
    ToggleChip& skimChip() const { return *skim_; }
    ToggleChip& audioChip() const { return *audio_; }
    IconButton& zoomToFitButton() const { return *zoomToFit_; }

    // Reads every control's state from the editor again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model_;
    ToolKey* select_;
    ToolKey* cut_;
    TextAction* split_;
    TextAction* delete_;
    QWidget* readoutBox_;
    RangeReadout* readout_;
    ToggleChip* strip_;
    ToggleChip* snap_;
    ToggleChip* sticky_;
    ToggleChip* skim_;
    ToggleChip* audio_;
    IconButton* zoomToFit_;
};

}  // namespace lumivane

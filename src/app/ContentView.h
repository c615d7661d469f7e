#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "app/PaneFactory.h"
#include "app/WindowDrops.h"

#include <QDialog>

namespace lumivane {

class EditorModel;
class MagicState;
class Preferences;
class PreviewView;
class Splitter;
class WindowDropCatcher;

// The main window's content: the media library on the left, the viewer in the middle and the inspector
// on the right, above the timeline panel; or the viewer alone while the editor's viewerOnly is set.
//
//   library width     within 190 ... 440, 252 at first; a drag at window x gives x − L, so limited
//   inspector width   320
//   timeline height   laid out at min(height, max(H − 240, 170)); a drag at window y stores
//                     min(max(B − y, 170), max(H − 240, 200)); 360 at first
// with H the content's height, L its left and B its bottom edge in window coordinates. A shorter window
// lays the timeline out smaller without forgetting the stored height. "--library-width" followed by a
// number (C locale, the whole text) sets the library width, within its limits, each time the library
// shows (first display, leaving the viewer-only layout, a change of the resolved theme).
//
// While the assistant's stage is set the panes ignore the mouse, the splitters are inert, and the
// source preview is ended when the stage becomes set. Drags that no pane takes go to the window's drop
// catcher (WindowDropCatcher): files open or import, promised files are received, and the timeline
// takes what is dragged over its canvas and track headers. showAgents opens the settings window on "magic" (or the tab following
// "--settings-tab") and reads false after; showExport opens the export sheet; an import error is shown
// in an "Import" alert and cleared when dismissed.
//
// Thread contract: main thread only.
class ContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr double initialLibraryWidth = 252;
    static constexpr double initialTimelineHeight = 360;
    static constexpr double minimumLibraryWidth = 190;
    static constexpr double maximumLibraryWidth = 440;
    static constexpr double inspectorWidth = 320;
    static constexpr double minimumTimelineHeight = 170;

    struct Hooks {
        std::function<void()> openSettings;  // the settings window
        PaneFactory panes;
    };

    ContentView(EditorModel& editor, Preferences& preferences, MagicState& magic, Hooks hooks,
                QStringList arguments, QWidget* parent = nullptr);
    ~ContentView() override;

    double libraryWidth() const { return libraryWidth_; }
    double timelineHeight() const { return timelineHeight_; }
    // The timeline's height as laid out now.
    double laidOutTimelineHeight() const;

    // The splitters' drag reports, in window coordinates.
    void dragLibrary(double windowX);
    void dragTimeline(double windowY);
    void applyLibraryWidthSwitch();

    QWidget* library() const { return library_; }
    QWidget* inspector() const { return inspector_; }
    QWidget* timeline() const { return timeline_; }
    PreviewView* viewer() const { return viewer_; }
    Splitter* librarySplitter() const { return librarySplitter_; }
    Splitter* timelineSplitter() const { return timelineSplitter_; }
    QDialog* exportSheet() const { return exportSheet_; }
    WindowDropCatcher* dropCatcher() const { return dropCatcher_; }

    // "--library-width"'s width from these arguments: none when absent, last, or not a number.
    static std::optional<double> libraryWidthSwitch(const QStringList& arguments);
    // The settings tab the agents hop opens: the argument after "--settings-tab", else "magic".
    static QString settingsTab(const QStringList& arguments);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void layoutPanes();
    void followViewerOnly();
    void followStage();
    void openAgentSettings();
    void showImportError();
    void followShowExport();
    QPoint windowOrigin() const;

    EditorModel& editor_;
    Preferences& preferences_;
    MagicState& magic_;
    Hooks hooks_;
    QStringList arguments_;
    double libraryWidth_ = initialLibraryWidth;
    double timelineHeight_ = initialTimelineHeight;
    bool stageSet_ = false;
    bool alertQueued_ = false;

    QWidget* library_;
    QWidget* inspector_;
    QWidget* timeline_;
    PreviewView* viewer_;
    QWidget* inspectorLine_;
    QWidget* toolbarLine_;
    Splitter* librarySplitter_;
    Splitter* timelineSplitter_;
    QPointer<QDialog> exportSheet_;
    WindowDropCatcher* dropCatcher_ = nullptr;
    CanvasDropTarget canvasDrops_;  // the timeline canvas, for drags over its header strip
};

}  // namespace lumivane

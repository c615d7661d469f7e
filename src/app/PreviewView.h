#pragma once

#include <QPointF>
#include <QWidget>

#include <optional>
#include <utility>

class QScrollArea;

namespace lumivane {

class EditorModel;
class EmptyViewerPrompt;
class PreviewSurface;
class SourceFrame;
class TransportBar;

// The viewer: the picture, sized to the project's aspect (fitted, or at a zoom of device pixels per
// project pixel, scrolling when larger than the area by more than half a point), with the empty-edit
// prompt and the source frame over it, and the transport bar underneath. Dragging the picture moves the
// one selected picture clip or title (one undo step per drag). Its background is black in the
// full-screen viewer, the theme's background otherwise.
//
// Thread contract: main thread only.
class PreviewView : public QWidget {
    Q_OBJECT

public:
    explicit PreviewView(EditorModel& editor, QWidget* parent = nullptr);

    PreviewSurface* surface() const { return surface_; }
    TransportBar* transport() const { return transport_; }
    EmptyViewerPrompt* prompt() const { return prompt_; }
    SourceFrame* sourceFrame() const { return source_; }
    // The widget that stacks the picture and takes its drags.
    QWidget* picture() const { return picture_; }
    QScrollArea* scrollArea() const { return scroll_; }

    std::optional<double> zoom() const { return zoom_; }
    void setZoom(std::optional<double> zoom);
    // The picture's size and whether it scrolls, as laid out now.
    QSizeF pictureSize() const { return pictureSize_; }
    bool scrolls() const { return scrolls_; }

    // While an agent show plays the empty-edit prompt stays down: a show that builds a new cut starts
    // from an empty timeline, and the prompt's advice would flash over the picture.
    void setShowPlaying(bool playing);

    // The picture drag, in the picture's own points (also driven by the picture's mouse events).
    void dragPicture(QPointF translation);
    void endPictureDrag();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPicture();
    void followProject();
    void followSource();
    void followPrompt();

    EditorModel& editor_;
    QScrollArea* scroll_;
    QWidget* canvas_;   // the scrolled area's content
    QWidget* picture_;  // the stack: surface, prompt, source frame
    PreviewSurface* surface_;
    EmptyViewerPrompt* prompt_;
    SourceFrame* source_;
    TransportBar* transport_;
    std::optional<double> zoom_;
    QSizeF pictureSize_;
    bool scrolls_ = false;
    bool showPlaying_ = false;
    std::optional<std::pair<double, double>> moveStart_;
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
};

}  // namespace lumivane

/*
 * Stacks the viewer's widgets and keeps them in step with the editor. Project changes, source
 * preview changes, resizes and zoom changes end in two routines: one computes the picture's place
 * and gives every layer the same rectangle, the other decides whether the empty prompt shows and
 * what the surface paints behind it. Mouse events on the picture or the prompt pass through an
 * event filter, which turns them into a translation measured from the press; that translation
 * becomes live edits of the selected clip until the release closes them.
 */
#include "app/PreviewView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

#include "app/EmptyViewerPrompt.h"
#include "app/PreviewSurface.h"
#include "app/SourceFrame.h"
#include "app/TransportBar.h"
#include "app/ViewerGeometry.h"
#include "editor/EditorModel.h"
#include "editor/SourcePreviewState.h"
#include "model/ProjectQueries.h"
#include "assistant/show/MagicAnchors.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

// Kept free at the left, right and top of the picture, but not at the bottom: hence twice this in
// widths and once in heights.
constexpr int areaPadding = 16;
constexpr double dragThreshold = 2;

double backingScale() {
    // The primary screen's ratio is used, whichever screen the window is on; with no screen at all
    // the ratio is taken as 2.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 2;
}

// The one selected clip that is not audio; none when there is none or several.
std::optional<Clip> dragTarget(EditorModel& editor) {
    std::optional<Clip> target;
    for (const Uuid& id : editor.selection()) {
        const Clip* found = clip(editor.project(), id);
        if (!found || found->kind == ClipKind::audio) continue;
        // A second clip that is not audio makes the choice ambiguous. Audio clips and ids without
        // a clip were skipped above, so one video selected with two audio clips is still a target.
        if (target) return std::nullopt;
        target = *found;
    }
    return target;
}

// The picture's stack: the surface, the empty prompt and the source frame, one over another.
class PictureStack : public QWidget {
public:
    using QWidget::QWidget;
};

// The scrolled content: the theme's background (black in the full-screen viewer) and the picture's
// hairline border, left out while the empty prompt draws its own frame there.
class PictureCanvas : public QWidget {
public:
    PictureCanvas(EditorModel& editor, QWidget* parent) : QWidget(parent), editor_(editor) {}
    QWidget* picture = nullptr;
    QWidget* prompt = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), editor_.viewerOnly() ? QColor(Qt::black) : Palette::bgColor());
        // The picture and prompt pointers are filled in after construction, so both may still be
        // null here.
        if (!picture || (prompt && prompt->isVisible())) return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::inkColor(0.08), 1));
        // Half a point outward puts the one-point line just outside the picture, which as a child
        // widget would cover anything drawn beneath it. A picture from 16 to 116 gets its lines at
        // 15.5 and 116.5.
        painter.drawRect(QRectF(picture->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5));
    }

private:
    EditorModel& editor_;
};

}  // namespace

PreviewView::PreviewView(EditorModel& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setObjectName(QStringLiteral("viewer"));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The canvas size is set by layoutPicture(); a resizable content widget would be resized by
    // the scroll area instead.
    scroll_->setWidgetResizable(false);
    auto* canvas = new PictureCanvas(editor_, nullptr);
    canvas_ = canvas;
    scroll_->setWidget(canvas_);
    scroll_->viewport()->setAutoFillBackground(false);

    picture_ = new PictureStack(canvas_);
    picture_->setObjectName(QStringLiteral("viewerPicture"));
    canvas->picture = picture_;
    surface_ = new PreviewSurface(editor_, picture_);
    // Presses on the surface fall through to the picture widget, whose events are filtered below.
    // The prompt takes its own mouse events, so it needs the filter as well.
    surface_->setAttribute(Qt::WA_TransparentForMouseEvents);
    prompt_ = new EmptyViewerPrompt([this] { editor_.showImportPanel(); }, picture_);
    canvas->prompt = prompt_;
    source_ = new SourceFrame(picture_);
    source_->hide();
    picture_->installEventFilter(this);
    prompt_->installEventFilter(this);
    MagicAnchors::put(QStringLiteral("viewer"), picture_);

    transport_ = new TransportBar(
        editor_, [this] { return zoom_; }, [this](std::optional<double> zoom) { setZoom(zoom); }, this);

    connect(&editor_, &EditorModel::projectChanged, this, &PreviewView::followProject);
    connect(&editor_.sourcePreview(), &SourcePreviewState::currentChanged, this, &PreviewView::followSource);
    connect(&editor_, &EditorModel::viewerOnlyChanged, this, [this] {
        followPrompt();
        update();
        canvas_->update();
    });
    // The signals report only later changes, so the present state is taken in once here, after all
    // the widgets these calls touch exist.
    followProject();
    followSource();
}

void PreviewView::setZoom(std::optional<double> zoom) {
    zoom_ = zoom;
    layoutPicture();
}

void PreviewView::followProject() {
    prompt_->setHasMedia(!editor_.project().assets.empty());
    followPrompt();
    layoutPicture();
}

void PreviewView::followSource() {
    source_->setCurrent(editor_.sourcePreview().current());
    source_->raise();
    followPrompt();
}

void PreviewView::setShowPlaying(bool playing) {
    if (playing == showPlaying_) return;
    showPlaying_ = playing;
    followPrompt();
}

void PreviewView::followPrompt() {
    const bool shown = editor_.project().clips.empty() && !editor_.sourcePreview().current() && !showPlaying_;
    prompt_->setVisible(shown);
    canvas_->update();
    // The prompt's texts are in the theme's colours: it lies on the theme's background, not on black.
    surface_->setEmptyShowsBackground(shown && !editor_.viewerOnly());
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A view lower than the bar gives the scroll area no height rather than a negative one.
    const int barTop = std::max(0, height() - TransportBar::barHeight);
    transport_->setGeometry(0, barTop, width(), TransportBar::barHeight);
    scroll_->setGeometry(0, 0, width(), barTop);
    layoutPicture();
}

void PreviewView::layoutPicture() {
    // The scroll area's own size, not its viewport's: the viewport shrinks when a scroll bar
    // appears, which would feed back into the layout.
    const QSize viewport = scroll_->size();
    const QSizeF area(std::max(0, viewport.width() - 2 * areaPadding), std::max(0, viewport.height() - areaPadding));
    const Project& project = editor_.project();
    const auto layout =
        viewer_geometry::picture(area, double(project.width), double(project.height), zoom_, backingScale());
    pictureSize_ = layout.size;
    scrolls_ = layout.scrolls;
    // The content is never smaller than the area, so a smaller picture is centred. With an 800 by
    // 600 scroll area the area is 768 by 584; a 768 by 432 picture lands at x 16, y 16 + 76 = 92,
    // and the canvas comes to exactly 800 by 600, needing no scroll bars.
    const QSizeF content(std::max(area.width(), layout.size.width()), std::max(area.height(), layout.size.height()));
    canvas_->resize(int(std::ceil(content.width())) + 2 * areaPadding, int(std::ceil(content.height())) + areaPadding);
    const QRectF placed(areaPadding + (content.width() - layout.size.width()) / 2,
                        areaPadding + (content.height() - layout.size.height()) / 2, layout.size.width(),
                        layout.size.height());
    // Rounded to whole points for the widgets, while pictureSize_ keeps the exact size for the
    // drag arithmetic.
    const QRect frame = placed.toRect();
    picture_->setGeometry(frame);
    for (QWidget* layer : {static_cast<QWidget*>(surface_), static_cast<QWidget*>(prompt_), static_cast<QWidget*>(source_)})
        layer->setGeometry(0, 0, frame.width(), frame.height());
    canvas_->update();
}

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), editor_.viewerOnly() ? QColor(Qt::black) : Palette::bgColor());
}

bool PreviewView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picture_ && watched != prompt_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Global positions give the same translation whichever of the two watched widgets
            // reports the event. The press itself is passed on.
            if (mouse->button() == Qt::LeftButton) pressAt_ = mouse->globalPosition();
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressAt_) break;
            const QPointF translation = mouse->globalPosition() - *pressAt_;
            // Moving by (1, 1) is about 1.41 and still a click; (2, 0) starts the drag. Once
            // started, the threshold no longer applies, so the picture can be brought back to
            // where it began.
            if (!dragging_ && std::hypot(translation.x(), translation.y()) < dragThreshold) break;
            dragging_ = true;
            dragPicture(translation);
            return true;
        }
        case QEvent::MouseButtonRelease:
            pressAt_.reset();
            // Only the release of a real drag is swallowed; after a plain click it goes on to the
            // widget, so the prompt can still react.
            if (dragging_) {
                dragging_ = false;
                endPictureDrag();
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// The translation is the total since the press, not the step since the last call. It is applied to
// the position stored at the drag's first call, so repeated calls do not add up.
void PreviewView::dragPicture(QPointF translation) {
    const std::optional<Clip> target = dragTarget(editor_);
    if (!target) return;
    const QSizeF picture = pictureSize_;
    const Uuid id = target->id;
    if (target->kind == ClipKind::text) {
        if (!moveStart_) moveStart_ = std::pair{target->text.x, target->text.y};
        const auto [x, y] = viewer_geometry::draggedTitle(*moveStart_, translation.x(), translation.y(), picture);
        // The target is a copy, so the edit finds the clip again by its id in the project it is
        // handed, and changes nothing if it is gone.
        editor_.liveEdit(false, [id, x = x, y = y](Project& project) {
            if (Clip* edited = project.clips.editFirst([&](const Clip& c) { return c.id == id; })) {
                edited->text.x = x;
                edited->text.y = y;
            }
        });
        return;
    }
    if (!target->isTransformable()) return;
    const ClipTransform transform = target->transform.value_or(ClipTransform{});
    if (!moveStart_) {
        // Done only on the drag's first step, while no start position is stored.
        if (transform.zoom) editor_.revealZoom(id);
        moveStart_ = viewer_geometry::moveStart(transform);
    }
    const Project& project = editor_.project();
    auto moved = viewer_geometry::draggedTransform(target->transform, *moveStart_, translation.x(), translation.y(),
                                                   picture, double(project.width), double(project.height));
    editor_.liveEdit(false, [id, moved](Project& project) {
        if (Clip* edited = project.clips.editFirst([&](const Clip& c) { return c.id == id; })) edited->transform = moved;
    });
}

void PreviewView::endPictureDrag() {
    // Without this the next drag would start from this one's stored position, possibly that of
    // another clip.
    moveStart_.reset();
    editor_.endLiveEdit();
}

}  // namespace lumivane

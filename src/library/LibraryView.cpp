/*
 * Keeps a derived listing of the media library in step with the editor and lays it out under a
 * fixed header. Signals that change what is listed end in scheduleRefresh, which folds a burst of
 * them into one refreshNow on the next pass of the event loop; typing, resizing, showing and a
 * layout change call refreshNow directly. That method compares the present inputs with those
 * behind the current listing, derives again if they differ, and lays out the canvas in either
 * case. Selection and poster changes only repaint the canvas. The constructor ends with a refresh,
 * so listing_ is set before a caller can read it.
 */
#include "library/LibraryView.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "analysis/MediaAnalysis.h"
#include "analysis/SceneTagStore.h"
#include "analysis/Transcripts.h"
#include "editor/EditorModel.h"
#include "library/AddButton.h"
#include "library/LibraryCanvas.h"
#include "library/LibrarySearchField.h"
#include "library/MediaTitle.h"
#include "library/Spinner.h"
#include "media/MediaStore.h"
#include "platform/prefs/Preferences.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/IconButton.h"
#include "assistant/show/MagicAnchors.h"
#include "settings/Palette.h"
#include "settings/ThemedScrollBars.h"

namespace lumivane {

namespace {

// The header's import spinner: turns while it is shown.
class ImportSpinner : public QWidget {
public:
    // The Spinner is a child of this widget and goes with it, so the callback may capture this. At
    // radius 5.6 the round caps reach about 5.6 + 0.64 = 6.24 from the centre, within the 7
    // available on each side.
    explicit ImportSpinner(QWidget* parent) : QWidget(parent), spinner_(new Spinner(this)) {
        setFixedSize(14, 14);
        spinner_->stepped = [this] { update(); };
    }

protected:
    // Running follows visibility, so setVisible on the widget is enough to start and stop the
    // animation, and a hidden header costs no timer ticks.
    void showEvent(QShowEvent*) override { spinner_->setRunning(true); }
    void hideEvent(QHideEvent*) override { spinner_->setRunning(false); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        spinner_->paint(painter, QRectF(rect()).center(), 5.6, Palette::textDimColor());
    }

private:
    Spinner* spinner_;
};

// "Add to Media" over the whole panel while files hover over the window; it takes no pointer events.
class DropOverlay : public QWidget {
public:
    explicit DropOverlay(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF whole = rect();
        // The shade is a fixed 150 high, measured up from the bottom edge. Its gradient runs
        // upwards: alpha 235 at the bottom, 178 at 0.45 × 150 = 67.5 above it, and clear at the
        // top. In a panel lower than 150 the top of the shade is clipped away.
        const QRectF shade(0, whole.bottom() - 150, whole.width(), 150);
        QLinearGradient gradient(shade.bottomLeft(), shade.topLeft());
        gradient.setColorAt(0, QColor(0, 0, 0, 235));
        gradient.setColorAt(0.45, QColor(0, 0, 0, 178));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(shade, gradient);
        const QColor ink(242, 242, 240);
        const QFont font = interfaceFont(12, QFont::DemiBold);
        const QString title = QStringLiteral("Add to Media");
        const double textWidth = QFontMetricsF(font).horizontalAdvance(title);
        const QSizeF icon = Glyph::frameSize("arrow.down.to.line", 11);
        const double rowWidth = icon.width() + 6 + textWidth, rowHeight = 18;
        // Icon, a gap of 6 and the text are centred as one row that ends 22 above the bottom edge,
        // where the shade is darkest.
        const QRectF row((whole.width() - rowWidth) / 2, whole.bottom() - 22 - rowHeight, rowWidth, rowHeight);
        Glyph::paint(painter, QRectF(row.left(), row.top(), icon.width(), rowHeight), "arrow.down.to.line", 11,
                     QFont::DemiBold, ink);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(row.left() + icon.width() + 6, row.top(), textWidth + 1, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
        QColor border = Palette::accentColor();
        border.setAlphaF(0.9f);
        painter.setPen(QPen(border, 2));
        // A pen 2 wide straddles its path, so the rectangle is drawn in by 1; on the widget's edge
        // itself the outer half of the border would be clipped.
        painter.drawRect(whole.adjusted(1, 1, -1, -1));
    }
};

}  // namespace

// Decides whether the present listing can be kept. Lists that share storage are equal without a
// look at their elements; only separate storage is compared element by element. A field that
// affects the listing but is left out here would leave a stale listing on screen.
bool LibraryView::Inputs::same(const Inputs& other) const {
    const auto sameList = [](const auto& a, const auto& b) {
        // An absent list and an empty one count as different. After this test both are present or
        // both absent, so !a below means that neither holds a list.
        if (a.has_value() != b.has_value()) return false;
        return !a || a->sharesStorageWith(*b) || *a == *b;
    };
    return (assets.sharesStorageWith(other.assets) || assets == other.assets) && sameList(folders, other.folders) &&
           sameList(hiddenMedia, other.hiddenMedia) && mediaFolder == other.mediaFolder &&
           incoming == other.incoming && search == other.search && sceneVersion == other.sceneVersion &&
           generation == other.generation;
}

LibraryView::LibraryView(EditorModel& editor, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      header_(new QWidget(this)),
      title_(new MediaTitle(editor, header_)),
      spinner_(new ImportSpinner(header_)),
      addText_(new AddButton(editor, QStringLiteral("textformat"), DragPayload::text(),
                             QStringLiteral("Text: click to add at the playhead, or drag to the timeline"), header_)),
      addSolid_(new AddButton(editor, QStringLiteral("solid"), DragPayload::solid(),
                              QStringLiteral("Solid: click to add at the playhead, or drag to the timeline"), header_)),
      import_(new IconButton(QStringLiteral("square.and.arrow.down"), 26, QStringLiteral("Import Media (Ctrl+I)"),
                             [&editor] { editor.showImportPanel(); }, header_)),
      scroll_(new QScrollArea(this)),
      canvas_(new LibraryCanvas(editor)),
      overlay_(new DropOverlay(this)) {
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(header_);
    // The title widget starts at 16 − 6 = 10 and draws its text 6 further in, so the text still
    // begins at 16 while the back button has room on its left.
    row->setContentsMargins(16 - MediaTitle::backReach, 0, 12, 0);
    row->setSpacing(6);
    row->addWidget(title_, 1);
    row->addWidget(spinner_);
    row->addWidget(addText_);
    row->addWidget(addSolid_);
    row->addWidget(import_);
    spinner_->setToolTip(QString());
    spinner_->setVisible(editor.importCount() >= 1);

    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // refreshNow sizes the canvas itself, because its width depends on whether the scroll bar is
    // needed; a resizable widget would have its size set by the scroll area.
    scroll_->setWidgetResizable(false);
    // The canvas is made without a parent; the scroll area takes ownership of it here.
    scroll_->setWidget(canvas_);
    scroll_->viewport()->setAutoFillBackground(false);
    themeScrollBars(*scroll_);
    canvas_->setAutoFillBackground(false);
    MagicAnchors::put(QStringLiteral("libraryList"), scroll_);
    overlay_->setVisible(editor.importDropHover());
    overlay_->raise();

    canvas_->clearSearch = [this] { setSearch({}); };
    canvas_->layout = [this] { return layout(); };
    canvas_->setLayout = [this](MediaLayout choice) { setLayout(choice); };
    connect(&canvas_->searchField(), &LibrarySearchField::textEdited, this,
            [this](const QString& text) { setSearch(text.toStdString()); });
    setTabOrder(&canvas_->searchField().edit(), canvas_);

    const auto refresh = [this] { scheduleRefresh(); };
    // What these signals change is not among the Inputs, so a refresh would find nothing to
    // derive. The canvas only has to be painted again.
    const auto repaint = [this] { canvas_->update(); };
    connect(&editor, &EditorModel::projectChanged, this, refresh);
    connect(&editor, &EditorModel::mediaFolderChanged, this, refresh);
    connect(&editor, &EditorModel::incomingFilesChanged, this, refresh);
    connect(&editor, &EditorModel::mediaSelectionChanged, this, repaint);
    connect(&editor, &EditorModel::folderSelectionChanged, this, repaint);
    connect(&editor, &EditorModel::incomingSelectionChanged, this, repaint);
    connect(&editor.media(), &MediaStore::postersChanged, this, repaint);
    connect(&editor, &EditorModel::importCountChanged, this,
            [this] { spinner_->setVisible(editor_.importCount() >= 1); });
    connect(&editor, &EditorModel::importDropHoverChanged, this, [this] {
        overlay_->setVisible(editor_.importDropHover());
        overlay_->raise();
    });
    connect(&editor, &EditorModel::mediaRevealChanged, this, [this] {
        if (const auto& request = editor_.mediaReveal()) reveal(*request);
    });
    // Transcript states are not held in Inputs. Raising generation_ stands in for them: without it
    // the queued refresh would find equal inputs and keep a listing derived from the old words.
    connect(&Transcripts::shared(), &Transcripts::statesChanged, this, [this] {
        cache_.forgetReplacedWords();
        ++generation_;
        scheduleRefresh();
    });
    connect(&SceneTagStore::shared(), &SceneTagStore::versionChanged, this, refresh);
    // The layout follows its preference whoever changes it: the background menu or the settings window.
    layoutObserver_ = editor.preferences().observe([this](const std::string& key) {
        if (key == MediaLayoutPreference::key) refreshNow();
    });
    refreshNow();
}

// The observer captures this and, unlike the signal connections made with this as their context,
// isn't dropped by Qt, so it has to be removed before the view goes.
LibraryView::~LibraryView() { editor_.preferences().stopObserving(layoutObserver_); }

MediaLayout LibraryView::layout() const { return MediaLayoutPreference::read(editor_.preferences()); }

// Only writes the preference. The canvas changes through the observer set up in the constructor,
// so a choice made here and one made elsewhere take the same path.
void LibraryView::setLayout(MediaLayout layout) { MediaLayoutPreference::write(editor_.preferences(), layout); }

void LibraryView::setSearch(std::string text) {
    if (text == search_) return;
    // search_ is set before the field is touched, so a call that came back from the field with the
    // same text would end at the test above.
    search_ = std::move(text);
    // While the user types, the field already holds this text and is left alone, which keeps the
    // cursor where it is. The field is written when the search was changed from outside it, as by
    // clearSearch or reveal.
    if (canvas_->searchField().text().toStdString() != search_)
        canvas_->searchField().setText(QString::fromStdString(search_));
    refreshNow();
}

bool LibraryView::showsDropOverlay() const { return overlay_->isVisible(); }

void LibraryView::scheduleRefresh(bool force) {
    // With nothing to compare against, the next refresh derives the listing even from equal
    // inputs, and builds the folder tree and tags anew.
    if (force) derivedFrom_.reset();
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] { refreshNow(); });
}

void LibraryView::refreshNow() {
    // Cleared first, so a change signalled during the refresh can queue another. After a direct
    // call an earlier timer may still fire; it then finds equal inputs and only lays out again.
    refreshQueued_ = false;
    const Project& project = editor_.project();
    Inputs inputs{project.assets,          project.folders, project.hiddenMedia,
                  editor_.mediaFolder(),   editor_.incomingFiles(),
                  search_,                 SceneTagStore::shared().version(), generation_};
    const bool changed = !derivedFrom_ || !derivedFrom_->same(inputs);
    if (changed) {
        // A keystroke keeps the folder tree and the tags read so far; other changes make them again.
        Inputs typed = inputs;
        // The new inputs with the old search put back equal the old inputs exactly when nothing
        // but the search differs. Going from "ca" to "cat" passes this test; the same keystroke
        // together with a changed project doesn't, and the tags are then forgotten.
        if (derivedFrom_) typed.search = derivedFrom_->search;
        const bool onlyTyped = derivedFrom_ && derivedFrom_->same(typed);
        if (!onlyTyped) cache_.forgetTags();
        MediaStore& media = editor_.media();
        // One look at the transcripts' folder per search, so that assets without a transcript cost nothing
        // until a transcript may have appeared.
        if (!search_.empty()) Transcripts::shared().checkCacheFolder();
        const LibrarySearch::Sources sources{
            [&media](const Uuid& id) { return MediaAnalysis::sharedSceneTags(media, id); },
            [&media](const MediaAsset& asset) { return MediaAnalysis::transcript(media, asset); },
            [&media](const MediaAsset& asset) { return MediaAnalysis::transcriptSearchText(media, asset); }};
        listing_ = std::make_shared<const LibraryListing>(
            LibraryListing::derive(project, editor_.mediaFolder(), editor_.incomingFiles(), search_, sources, &cache_,
                                   onlyTyped && listing_ ? listing_->sharedTree : nullptr));
        // Moved last, since the comparisons above need both sets of inputs. From here on
        // derivedFrom_ describes listing_, and the two must change together.
        derivedFrom_ = std::move(inputs);
    }
    title_->setFolder(listing_->tree(), listing_->openFolder);
    // The items fill the width beside the scroll bar when the listing is taller than the panel; the
    // first guess is that it is as tall as before, and a wrong one is laid out once more.
    const int viewportHeight = std::max(0, height() - headerHeight);
    const int barWidth = scroll_->verticalScrollBar()->sizeHint().width();
    const auto lay = [&](bool bar) {
        canvas_->setFixedWidth(std::max(0, width() - (bar ? barWidth : 0)));
        canvas_->setListing(listing_, layout(), width(), viewportHeight);
    };
    // With a viewport 600 high and a canvas that was 500, the guess is no bar. If the new listing
    // comes out 640 high at full width, it is laid out again beside the bar. There is no third
    // attempt, so a listing that fits only with the bar can't make the layout swing back and
    // forth.
    const bool guess = canvas_->height() > viewportHeight;
    lay(guess);
    if ((canvas_->height() > viewportHeight) != guess) lay(!guess);
}

// The search is cleared first because it may be hiding the target. The explicit refresh is needed
// as well: setSearch returns early when the search was already empty, though a project change may
// still be waiting in the queue.
void LibraryView::reveal(const MediaReveal& request) {
    setSearch({});
    refreshNow();
    // Scrolling waits for the next pass of the event loop, and the target is copied because the
    // request is only a reference that may be gone by then.
    QTimer::singleShot(0, this, [this, target = request.target] {
        const auto rect = canvas_->cellRect(target);
        if (!rect) return;  // not listed: nothing to scroll to
        QScrollBar* bar = scroll_->verticalScrollBar();
        // Aims to put the middle of the cell at the middle of the viewport. A cell centred at 900
        // in a viewport 400 high gives 900 − 200 = 700; near either end of the list the bar's
        // range limits it.
        const int goal = std::clamp(int(std::lround(rect->center().y() - scroll_->viewport()->height() / 2.0)),
                                    bar->minimum(), bar->maximum());
        auto* animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(goal);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void LibraryView::layoutChildren() {
    header_->setGeometry(0, 0, width(), headerHeight);
    scroll_->setGeometry(0, headerHeight, width(), std::max(0, height() - headerHeight));
    // The overlay covers the header too, so its border frames the whole panel.
    overlay_->setGeometry(rect());
}

void LibraryView::resizeEvent(QResizeEvent*) {
    layoutChildren();
    refreshNow();
}

void LibraryView::showEvent(QShowEvent*) {
    layoutChildren();
    refreshNow();
}

void LibraryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
}

void LibraryView::mousePressEvent(QMouseEvent* event) {
    // The header's own space: a right press opens the panel's menu.
    if (event->button() == Qt::RightButton && event->position().y() < headerHeight) {
        auto* menu = new QMenu(this);
        LibraryMenus::fillBackgroundMenu(*menu, editor_, layout(), [this](MediaLayout choice) { setLayout(choice); });
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // popup returns at once, so the menu must live on the heap; it deletes itself when it
        // closes.
        menu->popup(event->globalPosition().toPoint());
    }
}

}  // namespace lumivane

#include "app/ContentView.h"
#include "app/WindowDrops.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/PreviewView.h"
#include "assistant/MagicState.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "editor/LumivaneAlert.h"
#include "editor/SourcePreviewState.h"
#include "platform/prefs/Preferences.h"
#include "settings/Hairline.h"
#include "assistant/show/MagicAnchors.h"
#include "settings/Palette.h"
#include "settings/Splitter.h"
#include "settings/ThemeStore.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

namespace {

constexpr double timelineReserve = 240;
constexpr double timelineDragCeilingFloor = 200;

double clampLibraryWidth(double width) {
    return std::min(std::max(width, ContentView::minimumLibraryWidth), ContentView::maximumLibraryWidth);
}

}  // namespace

ContentView::ContentView(EditorModel& editor, Preferences& preferences, MagicState& magic, Hooks hooks,
                         QStringList arguments, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      preferences_(preferences),
      magic_(magic),
      hooks_(std::move(hooks)),
      arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("content"));
    dropCatcher_ = new WindowDropCatcher(&editor_, this);
    dropCatcher_->canvas = [this]() -> TimelineDropTarget* {
        if (!TimelineCanvas::shared()) return nullptr;
        canvasDrops_.canvas = TimelineCanvas::shared();
        return &canvasDrops_;
    };
    // A pick in the library takes the keyboard from a text field being edited (the library's search).
    editor_.releaseTextFocus = [] {
        QWidget* focused = QApplication::focusWidget();
        if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused) ||
            qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QAbstractSpinBox*>(focused))
            focused->clearFocus();
    };
    library_ = hooks_.panes.makeLibrary(editor_, this);
    viewer_ = new PreviewView(editor_, this);
    inspectorLine_ = new Hairline(true, false, this);
    inspector_ = hooks_.panes.makeInspector(editor_, this);
    timeline_ = hooks_.panes.makeTimeline(editor_, this);
    librarySplitter_ = new Splitter(true, [this](double x) { dragLibrary(x); }, this);
    timelineSplitter_ = new Splitter(false, [this](double y) { dragTimeline(y); }, this);
    toolbarLine_ = new Hairline(false, true, this);
    MagicAnchors::put(QStringLiteral("library"), library_);
    MagicAnchors::put(QStringLiteral("inspector"), inspector_);
    setFocusProxy(timeline_);

    connect(&editor_, &EditorModel::viewerOnlyChanged, this, &ContentView::followViewerOnly);
    connect(&editor_, &EditorModel::showAgentsChanged, this, &ContentView::openAgentSettings);
    connect(&editor_, &EditorModel::showExportChanged, this, &ContentView::followShowExport);
    connect(&editor_, &EditorModel::importErrorChanged, this, [this] {
        if (!editor_.importError() || alertQueued_) return;
        alertQueued_ = true;
        QTimer::singleShot(0, this, &ContentView::showImportError);
    });
    connect(&magic_, &MagicState::stageChanged, this, &ContentView::followStage);
    connect(&magic_, &MagicState::showingChanged, viewer_, [this] { viewer_->setShowPlaying(magic_.showing()); });
    viewer_->setShowPlaying(magic_.showing());
    // Colours are read at paint time; what a new theme changes beyond them is the library's width switch.
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, [this] {
        applyLibraryWidthSwitch();
        update();
    });
    stageSet_ = magic_.stage().has_value();
    applyLibraryWidthSwitch();
    followViewerOnly();
    followStage();
}

ContentView::~ContentView() {
    delete exportSheet_.data();
    editor_.releaseTextFocus = nullptr;
}

std::optional<double> ContentView::libraryWidthSwitch(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--library-width"));
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    const std::string text = arguments[at + 1].toStdString();
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number; infinities and NaN are no width.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString ContentView::settingsTab(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--settings-tab"));
    if (at < 0 || at + 1 >= arguments.size()) return QStringLiteral("magic");
    return arguments[at + 1];
}

void ContentView::applyLibraryWidthSwitch() {
    if (const auto width = libraryWidthSwitch(arguments_)) {
        libraryWidth_ = clampLibraryWidth(*width);
        layoutPanes();
    }
}

QPoint ContentView::windowOrigin() const { return window() ? mapTo(window(), QPoint(0, 0)) : QPoint(0, 0); }

void ContentView::dragLibrary(double windowX) {
    libraryWidth_ = clampLibraryWidth(windowX - windowOrigin().x());
    layoutPanes();
}

void ContentView::dragTimeline(double windowY) {
    const double bottom = windowOrigin().y() + height();
    const double ceiling = std::max(height() - timelineReserve, timelineDragCeilingFloor);
    timelineHeight_ = std::min(std::max(bottom - windowY, minimumTimelineHeight), ceiling);
    layoutPanes();
}

double ContentView::laidOutTimelineHeight() const {
    return std::min(timelineHeight_, std::max(height() - timelineReserve, minimumTimelineHeight));
}

void ContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanes();
}

void ContentView::layoutPanes() {
    const int w = width(), h = height();
    if (editor_.viewerOnly()) {
        viewer_->setGeometry(0, 0, w, h);
        return;
    }
    const int timelineH = int(std::lround(laidOutTimelineHeight()));
    const int topH = std::max(0, h - timelineH - 1);
    const int libraryW = int(std::lround(libraryWidth_));
    const int inspectorW = int(inspectorWidth);
    library_->setGeometry(0, 0, libraryW, topH);
    librarySplitter_->setGeometry(libraryW, 0, 1, topH);
    const int viewerX = libraryW + 1;
    const int viewerW = std::max(0, w - viewerX - 1 - inspectorW);
    viewer_->setGeometry(viewerX, 0, viewerW, topH);
    inspectorLine_->setGeometry(viewerX + viewerW, 0, 1, topH);
    inspector_->setGeometry(viewerX + viewerW + 1, 0, inspectorW, topH);
    timelineSplitter_->setGeometry(0, topH, w, 1);
    timeline_->setGeometry(0, topH + 1, w, timelineH);
    toolbarLine_->setGeometry(0, 0, w, 1);
    toolbarLine_->raise();
    // The splitters' hit areas lie over the panes.
    for (Splitter* splitter : {librarySplitter_, timelineSplitter_})
        if (splitter->hitArea()) splitter->hitArea()->raise();
}

void ContentView::followViewerOnly() {
    const bool only = editor_.viewerOnly();
    for (QWidget* pane : {library_, inspector_, timeline_, inspectorLine_, toolbarLine_,
                          static_cast<QWidget*>(librarySplitter_), static_cast<QWidget*>(timelineSplitter_)})
        pane->setVisible(!only);
    for (Splitter* splitter : {librarySplitter_, timelineSplitter_})
        if (splitter->hitArea()) splitter->hitArea()->setVisible(!only);
    if (!only) applyLibraryWidthSwitch();
    layoutPanes();
    update();
}

void ContentView::followStage() {
    const bool set = magic_.stage().has_value();
    // While the assistant works the splitters go inert with the panes.
    librarySplitter_->setInert(set);
    timelineSplitter_->setInert(set);
    for (QWidget* pane : {library_, static_cast<QWidget*>(viewer_), inspector_, timeline_})
        pane->setAttribute(Qt::WA_TransparentForMouseEvents, set);
    if (set && !stageSet_) editor_.sourcePreview().clear();
    stageSet_ = set;
}

void ContentView::openAgentSettings() {
    if (!editor_.showAgents()) return;
    preferences_.set("settingsTab", settingsTab(arguments_).toStdString());
    if (hooks_.openSettings) hooks_.openSettings();
    editor_.setShowAgents(false);
}

void ContentView::showImportError() {
    alertQueued_ = false;
    const auto error = editor_.importError();
    if (!error) return;
    LumivaneAlert alert;
    alert.messageText = "Import";
    alert.informativeText = *error;
    alert.addButton("OK", "Esc");
    editor_.dialogs().runModal(alert);
    editor_.setImportError(std::nullopt);
}

void ContentView::followShowExport() {
    if (!editor_.showExport()) {
        if (exportSheet_) exportSheet_->close();
        return;
    }
    if (exportSheet_) return;
    QDialog* sheet = hooks_.panes.makeExportSheet(editor_, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    exportSheet_ = sheet;
    connect(sheet, &QDialog::finished, this, [this] {
        if (editor_.showExport()) editor_.setShowExport(false);
    });
    sheet->open();
}

void ContentView::dragEnterEvent(QDragEnterEvent* event) { dropCatcher_->dragEnter(event); }

void ContentView::dragMoveEvent(QDragMoveEvent* event) { dropCatcher_->dragMove(event); }

void ContentView::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    dropCatcher_->dragLeave();
}

void ContentView::dropEvent(QDropEvent* event) { dropCatcher_->drop(event); }

void ContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::bgColor());
}

}  // namespace lumivane

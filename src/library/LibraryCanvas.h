#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/MediaPick.h"
#include "library/LibraryListing.h"
#include "library/LibraryMenus.h"

#include <QMenu>

class QDrag;

namespace lumivane {

class EditorModel;
class HoverFade;
class LibrarySearchField;
class MissingFolder;
class Spinner;

// The scrolling content of the library panel: the missing-folder banner, the search field, then the
// listing as a grid of tiles or a list of rows, all drawn here and only where they are exposed, so a
// large library costs no widgets. It turns presses into picks (a press where no item lies clears them;
// a plain press on a picked item keeps them, so that a drag from it carries them all, and narrows them
// when it is released without a drag), double-clicks into adding or opening, right presses into the
// item's or the panel's menu, drags of assets into timeline drags, and hovering a video's picture into
// scrubbing. Main thread.
class LibraryCanvas : public QWidget {
    Q_OBJECT

public:
    struct Cell {
        MediaPick pick;
        QRectF rect;   // the whole tile or row
        QRectF thumb;  // its picture
        bool missing = false;  // folders: not a directory on disk (tested once per listing)
        int item = -1;         // assets: the index in the listing's assets
    };

    explicit LibraryCanvas(EditorModel& editor, QWidget* parent = nullptr);

    // A new listing, layout or panel width (the rows' thumbnails follow it; the items fill the canvas's
    // own width); hover and scrubbing stay on the same item when it is still listed.
    void setListing(std::shared_ptr<const LibraryListing> listing, MediaLayout layout, double panelWidth,
                    double minimumHeight);
    const std::vector<Cell>& cells() const { return cells_; }
    std::optional<QRectF> cellRect(const MediaPick& pick) const;
    LibrarySearchField& searchField() { return *search_; }
    MissingFolder& missingFolder() { return *missing_; }
    // The menu that a right press opened last (while it is open).
    QMenu* openMenu() const { return menu_; }
    std::optional<MediaPick> hovered() const;
    bool scrubbing() const { return scrub_.has_value(); }
    const QImage& scrubImage() const { return scrubFrame_; }

    // Carries out an asset's drag once it is made; none: the window system's (QDrag::exec, copying).
    std::function<void(QDrag&)> runDrag;
    std::function<void()> clearSearch;
    std::function<MediaLayout()> layout;
    std::function<void(MediaLayout)> setLayout;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Scrub {
        Uuid asset;
        double x = 0;
    };

    int cellAt(QPointF point) const;
    void relayout();
    void paintCell(QPainter& painter, const Cell& cell, bool hovering) const;
    void paintAsset(QPainter& painter, const Cell& cell, const LibraryListing::Item& item, bool hovering) const;
    void paintThumb(QPainter& painter, const QRectF& thumb, const MediaAsset& asset, bool offline, bool compact) const;
    void paintFolder(QPainter& painter, const Cell& cell, bool hovering) const;
    void paintIncoming(QPainter& painter, const Cell& cell) const;
    void hover(std::optional<QPointF> point);
    void endScrub();
    // The arrivals' spinner turns while any is listed and the canvas shows.
    void followSpinner();
    void showMenu(QMenu* menu, const QPoint& global);
    void showItemMenu(const Cell& cell, const QPoint& global);
    void showBackgroundMenu(const QPoint& global);
    void startDrag(const Uuid& asset);
    bool offline(const MediaAsset& asset) const;
    int pickedCount() const;
    bool picked(const MediaPick& pick) const;
    QString toolTipAt(QPointF point) const;

    EditorModel& editor_;
    LibrarySearchField* search_;
    MissingFolder* missing_;
    HoverFade* hoverFade_;
    Spinner* spinner_;
    std::shared_ptr<const LibraryListing> listing_;
    MediaLayout layout_ = MediaLayout::thumbnails;
    double panelWidth_ = 252;
    double minimumHeight_ = 0;
    std::vector<Cell> cells_;
    QRectF messageRect_;  // the empty library's text or the no-match line
    std::optional<MediaPick> hovered_;
    std::optional<Scrub> scrub_;
    QImage scrubFrame_;
    std::optional<MediaPick> pressed_;
    bool narrowOnRelease_ = false;  // the press kept the picks: a release without a drag narrows them
    QPointF pressAt_;
    QPointer<QMenu> menu_;
};

}  // namespace lumivane

#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "library/LibraryListing.h"
#include "library/LibraryMenus.h"
#include "model/Project.h"

class QScrollArea;

namespace lumivane {

class AddButton;
class EditorModel;
class IconButton;
class LibraryCanvas;
class MediaTitle;

// The media library panel at the left of the main window: a 44-point header (title or folder title with
// its back button, an import spinner, the text and solid add buttons, the import button) over a scroll
// area holding the search field and the listing as tiles or rows. It keeps only view state: the search
// text, the layout (the "mediaLayout" preference, followed as it changes) and its size; everything else
// is the editor's. The listing is derived again only when what it shows changed, once per pass of the
// event loop. It accepts no drops itself: the window's catcher takes them, and the panel shows "Add to
// Media" while importDropHover is set. Main thread.
class LibraryView : public QWidget {
    Q_OBJECT

public:
    static constexpr int headerHeight = 44;

    explicit LibraryView(EditorModel& editor, QWidget* parent = nullptr);
    ~LibraryView() override;

    const LibraryListing& listing() const { return *listing_; }
    const std::string& search() const { return search_; }
    void setSearch(std::string text);
    MediaLayout layout() const;
    void setLayout(MediaLayout layout);
    LibraryCanvas& canvas() { return *canvas_; }
    QScrollArea& scrollArea() { return *scroll_; }
    MediaTitle& title() { return *title_; }
    // The "Add to Media" overlay is showing.
    bool showsDropOverlay() const;
    // Derives the listing now when anything it shows changed (otherwise the next pass does).
    void refreshNow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // What the listing was derived from; a change of any of it derives it again (a new size or layout
    // only lays the same listing out again).
    struct Inputs {
        SharedList<MediaAsset> assets;
        std::optional<SharedList<MediaFolder>> folders;
        std::optional<SharedList<std::string>> hiddenMedia;
        std::optional<std::string> mediaFolder;
        std::vector<Uuid> incoming;
        std::string search;
        int sceneVersion = -1;
        std::uint64_t generation = 0;  // posters, picks, stores

        bool same(const Inputs& other) const;
    };

    void scheduleRefresh(bool force = false);
    void reveal(const MediaReveal& request);
    void layoutChildren();

    EditorModel& editor_;
    QWidget* header_;
    MediaTitle* title_;
    QWidget* spinner_;
    AddButton* addText_;
    AddButton* addSolid_;
    IconButton* import_;
    QScrollArea* scroll_;
    LibraryCanvas* canvas_;
    QWidget* overlay_;
    std::string search_;
    std::shared_ptr<const LibraryListing> listing_;
    LibrarySearch::Cache cache_;
    std::optional<Inputs> derivedFrom_;
    std::uint64_t generation_ = 0;
    bool refreshQueued_ = false;
    std::uint64_t layoutObserver_ = 0;
};

}  // namespace lumivane

#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "editor/MediaTree.h"

namespace lumivane {

class EditorModel;
class HoverFade;

// The header's title: "MEDIA" at the top level; inside a folder a back button (one level up, "Back to
// Media" from a root) and the folder's name in capitals, middle-truncated, its tooltip the folder's
// whole title. Main thread.
class MediaTitle : public QWidget {
    Q_OBJECT

public:
    explicit MediaTitle(EditorModel& editor, QWidget* parent = nullptr);

    // The back button reaches this far left of where the title's text begins: the header places the
    // widget that much further left, so that the whole button lies inside it and takes clicks.
    static constexpr int backReach = 6;

    // The folder tree and the open folder (none: the top level).
    void setFolder(const MediaTree& tree, const std::optional<std::string>& folder);
    QRectF backRect() const { return {0, (height() - 20) / 2.0, 20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF titleRect() const;

    EditorModel& editor_;
    std::optional<MediaTree> tree_;
    std::optional<std::string> folder_;
    HoverFade* hoverBack_;
};

}  // namespace lumivane

#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "assistant/MentionOptions.h"

class QScrollBar;

namespace lumivane {

// The "@" completion list under the prompt field: one painted list, however many rows ("clip:" may offer
// thousands), 3 points of padding, rows 24 high and 1 apart, at most seven and a half rows high (the half
// row hints that it scrolls; the scroll bar shows from 8 rows on). A row: a 7-point tint dot (marker
// rows), "@" and the name (12 points medium, shortened in the middle; text colour when highlighted, dim
// when not, faint when disabled), and the detail (11 points, even digits, faint) at the trailing edge.
// The highlighted enabled row lies on ink at 0.08. A click on an enabled row picks it; the list never
// takes the focus, so typing goes on in the field.
//
// Thread contract: main thread only.
class MentionList : public QWidget {
    Q_OBJECT

public:
    static constexpr double rowHeight = 24;
    static constexpr double rowSpacing = 1;
    static constexpr double padding = 3;

    explicit MentionList(QWidget* parent = nullptr);

    const std::vector<MentionOption>& options() const { return options_; }
    int picked() const { return picked_; }
    // New rows and highlight; a highlight within the list is scrolled into view (the least scrolling).
    void setRows(std::vector<MentionOption> options, int picked);
    void setPick(std::function<void(const MentionOption&)> pick) { pick_ = std::move(pick); }

    // min(rows, 7.5) × 25 + 6.
    int listHeight() const;
    // The row's rectangle, as scrolled now.
    QRectF rowRect(int index) const;

    QScrollBar* scrollBar() const { return bar_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScrollRange();
    void scrollToPicked();

    QScrollBar* bar_;
    std::vector<MentionOption> options_;
    int picked_ = 0;
    std::function<void(const MentionOption&)> pick_;
};

}  // namespace lumivane

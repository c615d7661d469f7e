#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace lumivane {

// A row of segments, one per option (value, title), the selected one on ink at 0.16 in the text colour,
// the others dim; the whole in a capsule of ink at 0.06 (radius 7, padding 2), at its ideal size.
// Titles are 12 regular, or 11.5 medium monospaced when `mono`. Each segment is 22 high, padded 11.
//
// A click on a segment, or Left / Right while the control has focus (Tab reaches it), selects that
// option and runs `pick` with its value, also when it was already selected. The selection shown is the
// caller's: setSelection.
class SegmentedChoice : public QWidget {
    Q_OBJECT

public:
    using Option = std::pair<QString, QString>;  // value, title

    SegmentedChoice(std::vector<Option> options, QString selection, bool mono, std::function<void(const QString&)> pick,
                    QWidget* parent = nullptr);

    const QString& selection() const { return selection_; }
    void setSelection(const QString& value);
    // The segment of option `index`, in the control's coordinates.
    QRect segmentRect(int index) const;
    int count() const { return static_cast<int>(options_.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // What the titles are drawn in.
    QFont titleFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);
    int selectedIndex() const;

    std::vector<Option> options_;
    QString selection_;
    bool mono_;
    std::function<void(const QString&)> pick_;
    std::vector<int> widths_;
};

}  // namespace lumivane

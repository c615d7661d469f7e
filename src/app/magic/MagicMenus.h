#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "app/magic/MagicIdeas.h"
#include "model/MagicHistory.h"
#include "settings/ChromeButton.h"

class QLabel;
class QScrollArea;

namespace lumivane {

class EditorModel;

// A round menu button of the request forms' header: the symbol in semibold 11 points (text colour while
// hovered, chip colour otherwise) in a 24-point circle of ink at 0.12 hovered, 0.07 at rest.
class MenuIcon : public ChromeButton {
    Q_OBJECT

public:
    MenuIcon(QString symbol, QString toolTip, std::function<void()> action, QWidget* parent = nullptr);
    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QString symbol_;
};

// Shows `menu` with its top-left corner 12 points under `anchor`'s bottom-left corner, or at the pointer
// when the anchor is gone or not on screen. The menu opens without waiting.
void popUpUnder(QMenu& menu, QWidget* anchor);

// The Ideas menu: a section header per section (a separator before all but the first), one item per
// row with the row's symbol; choosing one hands its prompt to `use`.
QMenu* makeIdeasMenu(const std::vector<IdeaSection>& sections, std::function<void(const QString&)> use,
                     QWidget* parent = nullptr);

// One remembered request in the History menu: its text wrapped to two lines, the tab's badge on a pill at
// the trailing edge, the full text as the tooltip, lit under the pointer; a click hands the text to `pick`.
class HistoryRow : public QWidget {
    Q_OBJECT

public:
    HistoryRow(MagicHistory::Entry entry, std::function<void(const QString&)> pick, int width,
               QWidget* parent = nullptr);

    const MagicHistory::Entry& entry() const { return entry_; }
    QString shownText() const;
    QString badgeText() const;
    bool lit() const { return lit_; }

    // "Claude", "ChatGPT", "Local" for a tab's raw value; empty for any other.
    static QString badge(const std::string& tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateColors();

    QLabel* text_;
    QLabel* badge_;
    QWidget* pill_;
    MagicHistory::Entry entry_;
    std::function<void(const QString&)> pick_;
    bool lit_ = false;
};

// The History menu's list: rows 330 wide, top down, in a scroll area as high as the first `visibleRows`
// rows, with a vertical scroll bar only when there are more entries than that.
class HistoryList : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowWidth = 330;

    HistoryList(const std::vector<MagicHistory::Entry>& entries, int visibleRows,
                std::function<void(const QString&)> pick, QWidget* parent = nullptr);

    QScrollArea* scroll() const { return scroll_; }
    std::vector<HistoryRow*> rows() const { return rows_; }

private:
    QScrollArea* scroll_;
    std::vector<HistoryRow*> rows_;
};

// The History menu of the editor's project: the header "History", then the list of every entry (8 rows
// showing), or the disabled "Prompts you send show up here." when there are none. A pick closes the menu
// first, then hands the text to `use`.
QMenu* makeHistoryMenu(const EditorModel& model, std::function<void(const QString&)> use, QWidget* parent = nullptr);

}  // namespace lumivane

/*
 * Filters the installed font families by a typed query and reports the one picked. Typing runs
 * `filter`, which puts the result of `matches` into the string model and swaps the list for a
 * message when nothing is left. Clicks and Return both read the family from that model and pass it
 * to `onPick_`. The model holds family names, with an empty string for the system font, so the
 * text on a row can differ from the value behind it.
 */
#include "inspector/FontList.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QVBoxLayout>

#include <utility>

#include "inspector/FontRow.h"
#include "inspector/TextLabel.h"
#include "render/FontFamilies.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Hairline.h"
#include "settings/Palette.h"
#include "settings/ThemedScrollBars.h"

namespace lumivane {

namespace {

// The magnifying glass of the search row.
class SearchGlyph : public QWidget {
public:
    SearchGlyph() {
        setFixedSize(Glyph::frameSize("magnifyingglass", 11).toSize());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Glyph::paint(painter, rect(), "magnifyingglass", 11, QFont::Medium, Palette::textFaintColor());
    }
};

}  // namespace

FontList::FontList(QString selection, std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent), selection_(untaggedFamily(selection)), onPick_(std::move(onPick)) {
    setFixedSize(260, 360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* searchRow = new QWidget;
    searchRow->setFixedHeight(34);
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    search_ = new QLineEdit;
    search_->setFrame(false);
    search_->setPlaceholderText("Search fonts");
    search_->setFont(interfaceFont(11.5));
    QPalette clear = search_->palette();
    // A clear base lets the panel colour painted by `paintEvent` show through the field.
    clear.setColor(QPalette::Base, Qt::transparent);
    search_->setPalette(clear);
    row->addWidget(new SearchGlyph);
    row->addWidget(search_, 1);
    column->addWidget(searchRow);
    column->addWidget(new Hairline(false, false));

    rows_ = new QStringListModel(this);
    delegate_ = new FontRow(this);
    delegate_->setSelection(selection_);
    list_ = new QListView;
    list_->setModel(rows_);
    list_->setItemDelegate(delegate_);
    list_->setUniformItemSizes(true);  // rows are measured once, drawn only as they scroll into view
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view keeps no selection or focus of its own: the delegate is told the selected family
    // above, and the keyboard stays with the search field.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSpacing(0);
    list_->setContentsMargins(4, 4, 4, 4);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setStyleSheet("QListView { background: transparent; }");
    themeScrollBars(*list_);
    empty_ = new TextLabel("No fonts match", interfaceFont(11.5), [] { return Palette::textFaintColor(); });
    empty_->setContentsMargins(12, 12, 12, 12);
    empty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    empty_->setFixedHeight(empty_->sizeHint().height() + 24);
    column->addWidget(list_, 1);
    column->addWidget(empty_);
    // While the list is hidden this spacer takes the spare height, which keeps the message at the
    // top.
    column->addStretch(0);

    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (onPick_) onPick_(index.data(Qt::DisplayRole).toString());
    });
    connect(search_, &QLineEdit::textChanged, this, [this] { filter(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        const QStringList shown = listed();
        if (!shown.isEmpty() && onPick_) onPick_(shown.front());
    });
    // The first fill comes last because `filter` uses the model, the list and the message.
    filter();
}

FontList::~FontList() = default;

const QStringList& FontList::allFamilies() {
    static const QStringList families = installedFontFamilies();
    return families;
}

QStringList FontList::matches(const QString& query) {
    const QString wanted = query.trimmed();
    QStringList result;
    auto consider = [&](const QString& family) {
        // The test is on the shown name, so " sys " is trimmed to "sys" and keeps the empty
        // family, listed as "System", although an empty string contains no such text.
        if (wanted.isEmpty() || FontRow::shownName(family).contains(wanted, Qt::CaseInsensitive)) result.push_back(family);
    };
    consider(QString());
    for (const QString& family : allFamilies()) consider(family);
    return result;
}

QStringList FontList::listed() const { return rows_->stringList(); }

// Asks for the hidden flag because `isVisible` would also be false whenever the panel itself is
// not on screen.
bool FontList::showsEmptyText() const { return !empty_->isHidden(); }

void FontList::filter() {
    rows_->setStringList(matches(search_->text()));
    const bool none = rows_->rowCount() == 0;
    empty_->setVisible(none);
    list_->setVisible(!none);
}

void FontList::scrollToSelection() {
    const int row = rows_->stringList().indexOf(selection_);
    // The selected family may be absent from the rows, in which case the list stays where it is.
    if (row < 0) return;
    list_->scrollTo(rows_->index(row), QAbstractItemView::PositionAtCenter);
}

void FontList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    search_->setFocus(Qt::PopupFocusReason);
    // Done on showing rather than in the constructor, where the list does not have its laid-out
    // size yet.
    scrollToSelection();
}

void FontList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
}

}  // namespace lumivane

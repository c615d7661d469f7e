/*
 * Lays out the main window's bar as a stretching spacer followed by the trailing items, with the
 * title floating above them outside the toolbar's own layout. Editor signals run one shared lambda
 * that copies the name and dirty state into the title, centres it again and refreshes the
 * assistant button. A preference observer shows or hides that button through its toolbar action,
 * and a resize only has to centre the title again.
 */
#include "app/MainToolbar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"
#include "settings/Fonts.h"
#include "settings/KeyCombo.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "settings/ShortcutStore.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

constexpr int dotSize = 5;
constexpr int titleGap = 6;

// Takes up all free width, so whatever is added after it is pushed to the trailing end. Mouse
// events pass through it to the toolbar.
QWidget* spacer(QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

// The gap after an item is the box's right margin, and the box is what the toolbar is given.
// Hiding the box's action therefore removes the gap together with the item.
QWidget* padded(QWidget* item, int trailing, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, trailing, 0);
    layout->setSpacing(0);
    item->setParent(box);
    layout->addWidget(item);
    return box;
}

}  // namespace

// The document's name and, while there are unsaved changes, a 5-point dot after it.
class MainToolbar::TitleGroup : public QWidget {
public:
    explicit TitleGroup(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("documentTitle"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void set(QString text, bool dirty) {
        text_ = std::move(text);
        dirty_ = dirty;
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    bool dirty() const { return dirty_; }

    QSize sizeHint() const override {
        // Uses the same font and sums as paintEvent, so the two must change together. Text 80 wide
        // gives 82 when clean and 80 + 6 + 5 + 2 = 93 when dirty.
        const int textWidth = QFontMetrics(interfaceFont(13, QFont::Medium)).horizontalAdvance(text_);
        return {textWidth + (dirty_ ? titleGap + dotSize : 0) + 2, 22};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = interfaceFont(13, QFont::Medium);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text_);
        const int total = textWidth + (dirty_ ? titleGap + dotSize : 0);
        // The text and the dot are centred as one group. At width 93 with text 80, total is 91 and
        // left is 1, so the dot runs from 87 to 92.
        const int left = (width() - total) / 2;
        painter.setFont(font);
        painter.setPen(Palette::textDimColor());
        painter.drawText(QRect(left, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
        if (dirty_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::textFaintColor());
            painter.drawEllipse(QRectF(left + textWidth + titleGap, (height() - dotSize) / 2.0, dotSize, dotSize));
        }
    }

private:
    QString text_;
    bool dirty_ = false;
};

MainToolbar::MainToolbar(EditorModel& editor, Preferences& preferences, ShortcutStore& keys, QWidget* exportPill,
                         MagicButton::Hooks magicHooks, QWidget* parent)
    : QToolBar(parent), editor_(editor), preferences_(preferences), keys_(keys), pill_(exportPill) {
    setObjectName(QStringLiteral("toolbar"));
    setMovable(false);
    setFloatable(false);
    // Keeps the main window's own popup, which could hide toolbars, from opening here; the
    // disabled toggle action closes the other way to hide the bar.
    setContextMenuPolicy(Qt::PreventContextMenu);
    toggleViewAction()->setEnabled(false);
    setFixedHeight(44);

    // The title sits in the middle of the whole bar, whatever the trailing items' widths.
    title_ = new TitleGroup(this);
    // title_ is a child of the bar but is never passed to addWidget, so the layout neither places
    // it nor reserves room for it; placeTitle does the placing.
    addWidget(spacer(this));
    pill_->setParent(this);
    addWidget(pill_);
    magic_ = new MagicButton(std::move(magicHooks), nullptr);
    // The action is kept because a widget in a QToolBar is shown and hidden through its action,
    // not by calling setVisible on the widget.
    magicAction_ = addWidget(padded(magic_, 8, this));
    export_ = new PillButton(QStringLiteral("Export"), true, false, [this] { editor_.setShowExport(true); }, nullptr);
    export_->setObjectName(QStringLiteral("exportButton"));
    addWidget(padded(export_, 10, this));

    // The text is set before placeTitle runs, since the title's size is worked out from it.
    const auto followDocument = [this] {
        title_->set(QString::fromStdString(editor_.displayName()), editor_.isDirty());
        placeTitle();
        magic_->refresh();
    };
    connect(&editor_, &EditorModel::isDirtyChanged, this, followDocument);
    connect(&editor_, &EditorModel::fileURLChanged, this, followDocument);
    connect(&editor_, &EditorModel::projectChanged, this, followDocument);
    connect(&keys_, &ShortcutStore::changedChanged, this, [this] { export_->setToolTip(exportToolTip(keys_)); });
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, [this] { update(); });
    export_->setToolTip(exportToolTip(keys_));
    // The signals only report later changes, so the first state is filled in by hand, once the
    // title and the assistant button exist.
    followDocument();
    refreshMagicItem();
    // Settings ▸ Magic's switch (or anything else writing it) shows or hides the button at once.
    magicObserver_ = preferences_.observe([this](const std::string& key) {
        if (key == "magicEnabled") refreshMagicItem();
    });
}

// The observer's callback captures this, so it must be removed before the toolbar goes away.
MainToolbar::~MainToolbar() { preferences_.stopObserving(magicObserver_); }

QString MainToolbar::exportToolTip(const ShortcutStore& keys) {
    const auto& combos = keys.combos(ShortcutAction::export_);
    const QString shown = combos.empty() ? QStringLiteral("Ctrl+E") : combos.front().displayText();
    return QStringLiteral("Export (") + shown + QStringLiteral(")");
}

QString MainToolbar::titleText() const { return title_->text(); }
bool MainToolbar::showsDirtyDot() const { return title_->dirty(); }

void MainToolbar::refreshMagicItem() {
    // A preference that was never set counts as on.
    magicAction_->setVisible(preferences_.boolValue("magicEnabled").value_or(true));
    magic_->refresh();
}

QList<QWidget*> MainToolbar::trailingItems() const {
    QList<QWidget*> items{pill_};
    // Asks the action rather than the widget, whose isVisible would be false while the window
    // itself is not shown.
    if (magicAction_->isVisible()) items.append(magic_);
    items.append(export_);
    return items;
}

void MainToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
}

void MainToolbar::resizeEvent(QResizeEvent* event) {
    QToolBar::resizeEvent(event);
    placeTitle();
}

void MainToolbar::placeTitle() {
    title_->adjustSize();
    // In a bar 1480 wide and 44 high, a title of 93 by 22 lands at x 693, y 11.
    title_->move((width() - title_->width()) / 2, (height() - title_->height()) / 2);
    // The title may overlap its siblings, so it has to be on top of them to be seen.
    title_->raise();
}

}  // namespace lumivane

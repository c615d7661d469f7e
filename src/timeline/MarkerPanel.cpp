/*
 * Builds a small editor for one marker, with a clickable list of the project's markers below it
 * once there are two. Edits go to the model under the marker's id, and the model's projectChanged
 * signal leads back to refresh, which reads the marker again and rebuilds the list if it differs
 * from the one shown. Calling setID points the same panel at another marker. Theme and time style
 * changes arrive from ThemeStore, and hiding and resizing are announced through the panel's own
 * signals.
 */
#include "timeline/MarkerPanel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "model/TimeText.h"
#include "settings/AppTheme.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"
#include "settings/ThemedScrollBars.h"
#include "timeline/MarkerRow.h"
#include "timeline/TimelineGlyphs.h"

namespace lumivane {

namespace {

// The order matters: refresh checks the swatch whose index equals the tint's numeric value, so an
// entry out of the enum's order would ring the wrong circle.
constexpr std::array<std::pair<MarkerTint, const char*>, 6> tints{{{MarkerTint::white, "White"},
                                                                   {MarkerTint::yellow, "Yellow"},
                                                                   {MarkerTint::green, "Green"},
                                                                   {MarkerTint::blue, "Blue"},
                                                                   {MarkerTint::purple, "Purple"},
                                                                   {MarkerTint::red, "Red"}}};

// Writes a colour for use in a style sheet, with red, green and blue in 0…255 and alpha as a
// fraction; opaque black becomes "rgba(0, 0, 0, 1)".
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// A tint's circle, 15 across inside 3 points of padding, ringed while it is the marker's tint.
class Swatch : public QAbstractButton {
public:
    Swatch(MarkerTint tint, QWidget* parent) : QAbstractButton(parent), tint_(tint) {
        setFixedSize(21, 21);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(3, 3, 15, 15);
        painter.setPen(QPen(Palette::inkColor(0.12), 1));  // keeps white visible on a light panel
        painter.setBrush(markerTint(tint_));
        // Half the pen's width is taken off each side, so the stroke stays inside the circle; the
        // 1.5-point ring below is inset by 0.75 for the same reason.
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        // Keyboard focus shows as the same ring at half strength. On a checked swatch the full
        // ring wins, so focus makes no difference there.
        if (isChecked() || hasFocus()) {
            QColor ring = Palette::textColor();
            ring.setAlphaF(isChecked() ? 0.9 : 0.45);
            painter.setPen(QPen(ring, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }

private:
    MarkerTint tint_;
};

// The "trash" glyph in a 22-point frame.
class TrashButton : public QAbstractButton {
public:
    explicit TrashButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(22, 22);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (hasFocus() || isDown()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 5, 5);
            painter.fillPath(shape, MarkerPanel::rowHighlightShade());
        }
        const QColor color = isDown() ? Palette::textColor() : Palette::textDimColor();
        Glyph::paint(painter, QRectF(rect()), "trash", 12, QFont::Medium, color);
    }
};

}  // namespace

// Reads the active theme at each call, so a colour taken earlier goes stale when the theme
// changes. The field and divider get a new one in restyle, the frame at each paint.
QColor MarkerPanel::borderShade() {
    switch (activeTheme()) {
    case AppTheme::grey:
    case AppTheme::amber:
        return Palette::inkColor(0.09);
    case AppTheme::light:
        return Palette::inkColor(0.11);
    default:
        return Palette::inkColor(0.085);
    }
}

QColor MarkerPanel::rowHighlightShade() {
    switch (activeTheme()) {
    case AppTheme::amber:
        return Palette::inkColor(0.075);
    case AppTheme::light:
        return Palette::inkColor(0.055);
    default:
        return Palette::inkColor(0.07);
    }
}

MarkerPanel::MarkerPanel(EditorModel& model, Uuid id, QWidget* parent)
    : QWidget(parent), model_(model), id_(id) {
    setFixedWidth(panelWidth);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(14, 14, 14, 14);
    layout_->setSpacing(12);
    // Ties the panel's size to what the layout asks for, so it grows and shrinks as the marker
    // list comes and goes.
    layout_->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("MARKER"), this);
    QFont titleFont = interfaceFont(10, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(titleFont);
    // restyle finds the labels to dim by this object name, so a label without it keeps its
    // ordinary colour.
    title->setObjectName(QStringLiteral("faint"));
    time_ = new QLabel(this);
    time_->setFont(monospacedFont(10.5, QFont::Medium));
    time_->setObjectName(QStringLiteral("faint"));
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(time_);
    layout_->addLayout(header);

    name_ = new QLineEdit(this);
    name_->setPlaceholderText(QStringLiteral("Name"));
    name_->setFont(interfaceFont(12.5, QFont::Medium));
    name_->setFixedSize(panelWidth - 28, 30);
    name_->setToolTip(QStringLiteral("Marker name (Return closes)"));
    // textEdited fires for the user's typing but not for setText, so filling the field in setID
    // does not come back as a rename.
    connect(name_, &QLineEdit::textEdited, this, &MarkerPanel::rename);
    connect(name_, &QLineEdit::returnPressed, this, &MarkerPanel::finish);
    layout_->addWidget(name_);

    auto* tintRow = new QHBoxLayout;
    tintRow->setSpacing(9);
    for (const auto& [tint, title] : tints) {
        auto* swatch = new Swatch(tint, this);
        swatch->setToolTip(QString::fromUtf8(title));
        const MarkerTint chosen = tint;
        connect(swatch, &QAbstractButton::clicked, this, [this, chosen] { setTint(chosen); });
        swatches_.push_back(swatch);
        tintRow->addWidget(swatch);
    }
    tintRow->addStretch(1);
    delete_ = new TrashButton(this);
    delete_->setToolTip(QStringLiteral("Delete Marker"));
    // id_ is read at the click, so after setID the button deletes the marker now shown, not the
    // one the panel was built with.
    connect(delete_, &QAbstractButton::clicked, this, [this] { model_.deleteMarker(id_); });
    tintRow->addWidget(delete_);
    layout_->addLayout(tintRow);

    restyle();
    connect(&model_, &EditorModel::projectChanged, this, &MarkerPanel::refresh);
    connect(&ThemeStore::shared(), &ThemeStore::redrawNeeded, this, [this] {
        restyle();
        refresh();
    });
    connect(&ThemeStore::shared(), &ThemeStore::timeStyleChanged, this, [this] {
        // An emptied record differs from any project that has markers, so rebuildList does not
        // return early and the rows are made again with the new time text.
        listed_.clear();  // the rows print times
        refresh();
    });
    // Comes last because it fills the widgets created above and builds the first list.
    setID(id);
}

// Gives a copy, which stays valid when the project changes. There is none when the project has no
// marker list or the marker has been deleted, so callers must handle both.
std::optional<Marker> MarkerPanel::marker() const {
    const auto& markers = model_.project().markers;
    if (!markers) return std::nullopt;
    const Marker* found = markers->find([&](const Marker& m) { return m.id == id_; });
    return found ? std::optional<Marker>(*found) : std::nullopt;
}

void MarkerPanel::setID(Uuid id) {
    id_ = id;
    const auto found = marker();
    // The name field is written here and not in refresh: setText moves the cursor to the end,
    // which would disturb someone typing.
    name_->setText(found ? QString::fromStdString(found->name) : QString());
    // The list stays as it is (its scroll position too); only the row marked as current changes.
    for (MarkerRow* row : rows_) row->setCurrent(row->marker().id == id_);
    refresh();
}

QString MarkerPanel::timeText(double seconds) const {
    return QString::fromStdString(ThemeStore::shared().timeStyle() == TimeStyle::simple
                                      ? formatTimeSimple(seconds)
                                      : formatTimecode(seconds, model_.project().fps));
}

// With the marker gone, the time is blank and no swatch is checked, but the list is still brought
// up to date.
void MarkerPanel::refresh() {
    const auto found = marker();
    time_->setText(found ? timeText(found->time) : QString());
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        swatches_[i]->setChecked(found && static_cast<std::size_t>(found->tint) == i);
    rebuildList();
    update();
}

void MarkerPanel::rebuildList() {
    const SharedList<Marker> sorted = sortedMarkers(model_.project());
    std::vector<Marker> markers(sorted.begin(), sorted.end());
    // Equal markers alone are not enough: a time style change empties listed_, and if the project
    // has no markers by then, only the second test notices that an old list is still up.
    if (markers == listed_ && (list_ != nullptr) == (markers.size() >= 2)) return;
    listed_ = markers;
    if (list_) {
        // A row's own click may be what changed the markers: the old list goes a turn later.
        for (QWidget* old : {static_cast<QWidget*>(list_), divider_}) {
            // Hidden and out of the layout at once, so the old list neither shows beside the new
            // one nor counts towards the panel's size while it waits for deletion.
            old->hide();
            layout_->removeWidget(old);
            old->deleteLater();
        }
        list_ = nullptr;
        divider_ = nullptr;
        // The rows are deleted along with the old list, so keeping these pointers would leave them
        // dangling.
        rows_.clear();
    }
    if (markers.size() >= 2) {
        divider_ = new QWidget(this);
        divider_->setFixedHeight(1);
        divider_->setAutoFillBackground(true);
        list_ = new QScrollArea(this);
        list_->setFrameShape(QFrame::NoFrame);
        list_->setWidgetResizable(true);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setVerticalScrollBarPolicy(markers.size() > 7 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Allows 28 points a marker up to listMaxHeight, beyond which the list scrolls; three
        // markers ask for 84.
        list_->setFixedSize(panelWidth - 28, std::min<int>(listMaxHeight, 28 * static_cast<int>(markers.size())));
        auto* content = new QWidget(list_);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        for (const Marker& m : markers) {
            auto* row = new MarkerRow(m, timeText(m.time), m.id == id_, content);
            // The id is copied because m refers to an element of a local vector that is gone by
            // the time a row is clicked.
            const Uuid target = m.id;
            connect(row, &QAbstractButton::clicked, this, [this, target] { jumpToMarker(target); });
            column->addWidget(row);
            rows_.push_back(row);
        }
        column->addStretch(1);
        list_->setWidget(content);
        layout_->addWidget(divider_);
        layout_->addWidget(list_);
        // Shown now rather than when the layout gets round to it: the panel's size counts them at once.
        divider_->show();
        list_->show();
        // The new divider and scroll area have no theme colours yet. This has to follow setWidget,
        // which turns on the content's background fill that restyle turns off again.
        restyle();
    }
    // Applies the new size now instead of at a later layout event, also when a list was only taken
    // away.
    layout_->activate();
}

// Sets again the colours that are stored in style sheets and palettes and so do not follow the
// theme by themselves. It first runs before any list exists, hence the null checks.
void MarkerPanel::restyle() {
    const QColor text = Palette::textColor();
    QColor focusRing = text;
    focusRing.setAlphaF(0.85);
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 7px; padding: 0 9px; }"
                                        "QLineEdit:focus { border-color: %4; }")
                             .arg(rgba(Palette::bgColor()), rgba(text), rgba(borderShade()), rgba(focusRing)));
    QPalette faint = palette();
    faint.setColor(QPalette::WindowText, Palette::textFaintColor());
    for (QLabel* label : findChildren<QLabel*>(QStringLiteral("faint"))) label->setPalette(faint);
    if (divider_) {
        QPalette line = divider_->palette();
        line.setColor(QPalette::Window, borderShade());
        divider_->setPalette(line);
    }
    if (list_) {
        list_->viewport()->setAutoFillBackground(false);
        // Without a fill of its own the content lets the panel colour painted underneath show
        // through the list.
        if (list_->widget()) list_->widget()->setAutoFillBackground(false);
        list_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        themeScrollBars(*list_);
    }
}

void MarkerPanel::rename(const QString& text) {
    const auto found = marker();
    const std::string name = text.toStdString();
    // Text equal to the stored name makes no edit.
    if (found && found->name == name) return;
    const Uuid id = id_;
    // The edit carries its id and name by value, so it does not depend on the panel's state when
    // it runs.
    model_.liveEdit(true, [id, name](Project& p) { EditorModel::renameMarkerIn(p, id, name); });
}

void MarkerPanel::setTint(MarkerTint tint) {
    const Uuid id = id_;
    model_.commit([id, tint](Project& p) { EditorModel::updateMarker(p, id, [tint](Marker& m) { m.tint = tint; }); });
    refresh();  // a click on the chosen swatch would otherwise unring it
}

// Return only tells the model that no marker is being edited; unlike Escape, it does not close the
// widget itself.
void MarkerPanel::finish() { model_.setEditingMarker(std::nullopt); }

// Looks the marker up again by id, because the row holds only a copy. If it has been deleted
// meanwhile, neither the playhead nor the edited marker changes.
void MarkerPanel::jumpToMarker(const Uuid& id) {
    const auto& markers = model_.project().markers;
    const Marker* found = markers ? markers->find([&](const Marker& m) { return m.id == id; }) : nullptr;
    if (!found) return;
    model_.seek(found->time);
    model_.setEditingMarker(id);
}

void MarkerPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
    painter.setPen(QPen(borderShade(), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-point inset centres the 1-point line on the outermost pixels, where it would
    // otherwise be half cut off.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// Runs however the panel gets hidden, so closed is emitted for Escape and for a hide from outside
// alike.
void MarkerPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

// Also reached when the list appears or goes, since the layout then changes the panel's size; a
// listener can use the signal to follow it.
void MarkerPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

// Gets the keys that a focused child leaves unhandled. Escape closes the panel, which leads to
// hideEvent and the closed signal; other keys get QWidget's usual treatment.
void MarkerPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace lumivane

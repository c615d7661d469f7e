/*
 * Edits the transition stored on one clip, the holder, as its transitionIn; both sides of the
 * section use this same field. display() picks the holder and fills the rows from the project, and
 * choose() and lengthChanged() then write to that clip by id. Until the first display() there is
 * no holder and both do nothing. A kind choice is a commit, while length changes are live edits
 * closed by the row's end or cancel callback.
 */
#include "inspector/TransitionBlock.h"

#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

#include "editor/EditorModel.h"
#include "inspector/LabelledRow.h"
#include "inspector/MenuField.h"
#include "inspector/ParamRow.h"
#include "inspector/TextLabel.h"
#include "model/Transitions.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double newTransitionLength = 0.5;

QString seconds(double value) { return QString::asprintf("%.2fs", value); }

}  // namespace

TransitionBlock::TransitionBlock(EditorModel& model, Side side, QVBoxLayout& column, QWidget* rowParent)
    : QObject(rowParent), model_(model) {
    kind_ = new MenuField("None", 26);
    kind_->setToolTip(side == Side::in ? "Transition into this clip" : "Transition out of this clip");
    QMenu* menu = kind_->itemsMenu();
    // Passing this as the context ties the connection to the block, so the action cannot call it
    // after it is destroyed.
    menu->addAction("None", this, [this] { choose(std::nullopt); });
    menu->addSeparator();
    for (const TransitionKind kind : {TransitionKind::dissolve, TransitionKind::dipToBlack, TransitionKind::wipe})
        menu->addAction(kindName(Transition{kind, 0}), this, [this, kind] { choose(kind); });
    const bool in = side == Side::in;
    header_ = new LabelledRow(RowIcon::named(in ? "arrow.right.to.line" : "arrow.right.to.line.compact"),
                              in ? "In" : "Out", kind_, rowParent);
    column.addWidget(header_);

    length_ = new ParamRow(RowIcon::named("timer"), "Length", rowParent);
    length_->setRange(0.1, 5);
    length_->setFormat(seconds);
    length_->onEditing = [this](bool editing) {
        if (!editing) model_.endLiveEdit();
    };
    length_->onChange = [this](double value) { lengthChanged(value); };
    length_->onCancel = [this] { model_.cancelLiveEdit(); };
    column.addWidget(length_);

    noteRow_ = new QWidget(rowParent);
    note_ = new TextLabel(QString(), interfaceFont(10), [] { return Palette::textFaintColor(); }, noteRow_);
    note_->setWordWrap(true);  // the remedy comes last: the whole note shows, over as many lines as it needs
    auto* indent = new QHBoxLayout(noteRow_);
    indent->setContentsMargins(26, 0, 0, 0);
    indent->setSpacing(0);
    indent->addWidget(note_);
    column.addWidget(noteRow_);
}

void TransitionBlock::hide() {
    for (QWidget* row : {static_cast<QWidget*>(header_), static_cast<QWidget*>(length_), noteRow_}) row->hide();
}

// isHidden() looks at the row's own flag, so this stays true while a parent widget is off screen,
// where isVisible() would be false.
bool TransitionBlock::shown() const { return !header_->isHidden(); }

QString TransitionBlock::kindName(const std::optional<Transition>& transition) {
    if (!transition) return "None";
    switch (transition->kind) {
        case TransitionKind::dissolve: return "Dissolve";
        case TransitionKind::dipToBlack: return "Dip to Black";
        case TransitionKind::wipe: return "Wipe";
    }
    // Reached only by a value outside the listed kinds.
    return "None";
}

std::optional<QString> TransitionBlock::noteFor(double stored, double effective) {
    // With 1.00 stored, an effective 0.995 gives no note and 0.80 gives the shortened one. The
    // negated test also returns no note when either length is NaN.
    if (!(stored - 0.01 > effective)) return std::nullopt;
    if (effective > 0) return QString::asprintf("Shortened to %.2fs: no more media beyond the cut.", effective);
    return QString("Needs media beyond the cut to blend; try Dip to Black.");
}

void TransitionBlock::display(const Project& project, const Clip& holder, const Clip& other) {
    holder_ = holder.id;
    header_->show();
    kind_->setLabel(kindName(holder.transitionIn));
    length_->setVisible(holder.transitionIn.has_value());
    std::optional<QString> note;
    if (holder.transitionIn) {
        length_->setValue(holder.transitionIn->duration);
        // The order matters: the clip before the cut comes first, then the holder. No span counts
        // as length 0, which leads to the note about missing media.
        const auto span = transitionSpan(project, other, holder);
        note = noteFor(holder.transitionIn->duration, span ? span->end - span->start : 0);
    }
    note_->setText(note.value_or(QString()));
    noteRow_->setVisible(note.has_value());
}

void TransitionBlock::choose(std::optional<TransitionKind> kind) {
    if (!holder_) return;
    const Uuid id = *holder_;
    model_.commit([&](Project& p) {
        p.clips.editWhere([&](const Clip& c) { return c.id == id; }, [&](Clip& c) {
            if (!kind) {
                c.transitionIn.reset();
                return;
            }
            // Changing the kind keeps the length, so a dissolve of 1.2 s becomes a wipe of 1.2 s.
            const double length = c.transitionIn ? c.transitionIn->duration : newTransitionLength;
            c.transitionIn = Transition{*kind, length};
        });
    });
}

void TransitionBlock::lengthChanged(double value) {
    if (!holder_) return;
    const Uuid id = *holder_;
    // Rounds to hundredths, the precision the row shows: 0.126 is stored as 0.13.
    const double length = std::round(value * 100) / 100;
    model_.liveEdit(false, [&](Project& p) {
        p.clips.editWhere([&](const Clip& c) { return c.id == id; }, [&](Clip& c) {
            // A length change never creates a transition; a holder whose transition has been
            // removed stays without one.
            if (c.transitionIn) c.transitionIn->duration = length;
        });
    });
}

}  // namespace lumivane

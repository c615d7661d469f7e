#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "model/Clip.h"
#include "model/Project.h"

class QVBoxLayout;
class QWidget;

namespace lumivane {

class EditorModel;
class LabelledRow;
class MenuField;
class ParamRow;
class TextLabel;

// One cut of the Transitions section: "In" (the selected clip's own transition from the clip before) or
// "Out" (the transition of the clip after it). The holder is the clip whose transition is edited, the
// other clip the one on the far side of the cut.
//
// Rows: the kind menu (None, Dissolve, Dip to Black, Wipe), each choice one undo step that keeps the
// length (0.5 s for a new transition); while there is a transition the Length row (0.10s…5.00s, live,
// stored in hundredths, one undo step per gesture); and a note when the media around the cut gives less
// than the stored length by more than 0.01 s: "Shortened to 0.80s: no more media beyond the cut.", or,
// when it gives nothing at all, "Needs media beyond the cut to blend; try Dip to Black.".
//
// The rows are plain rows of the section's column (added to it here), so the block adds no spacing of
// its own: the column's spacing is the only space between them and around the block.
//
// Changes find the holder by its id; one that has gone changes nothing.
//
// Thread contract: main thread only.
class TransitionBlock : public QObject {
    Q_OBJECT

public:
    enum class Side { in, out };

    // The rows go into `column`, as children of `rowParent` (the widget the column lays out).
    TransitionBlock(EditorModel& model, Side side, QVBoxLayout& column, QWidget* rowParent);

    // Shows the cut between `other` and `holder` in `project`.
    void display(const Project& project, const Clip& holder, const Clip& other);
    // Takes every row of the block off the column.
    void hide();
    bool shown() const;

    LabelledRow* header() const { return header_; }
    MenuField* kindMenu() const { return kind_; }
    ParamRow* lengthRow() const { return length_; }
    TextLabel* note() const { return note_; }

    // The menu name of a transition ("None" without one).
    static QString kindName(const std::optional<Transition>& transition);
    // The note under the Length row for a stored length and the length the media gives; none when it fits.
    static std::optional<QString> noteFor(double stored, double effective);

private:
    void choose(std::optional<TransitionKind> kind);
    void lengthChanged(double seconds);

    EditorModel& model_;
    std::optional<Uuid> holder_;
    LabelledRow* header_;
    MenuField* kind_;
    ParamRow* length_;
    QWidget* noteRow_;
    TextLabel* note_;
};

}  // namespace lumivane

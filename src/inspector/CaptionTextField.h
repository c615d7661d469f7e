#pragma once

#include <QPlainTextEdit>

#include <optional>

#include "analysis/CaptionBlock.h"

namespace lumivane {

class EditorModel;

// The words of one caption block, editable: a field 1 to 4 lines tall (12 points, medium) on a rounded
// field-colour box.
//   - Idle (no focus): shows the block's words and follows the block.
//   - Editing: on focus the block is held as it was and the playhead moves to the block's middle when it
//     lies outside [start, end); every change of the text previews the new words live
//     (EditorModel::editCaptionText, which ignores blank text); a change of the block meanwhile leaves
//     the typed text alone.
//   - Finish (Return, or the focus going elsewhere): text left after trimming ends the live edit as one
//     undo step; a blank text drops the preview and leaves all the block's words out in one step.
//   - Cancel (Escape): the project as before typing, no step, the block's words shown again.
// The editor's caption edit request naming this block is served once: the request is cleared and the
// field takes the focus on the next turn of the event loop.
//
// Thread contract: main thread only.
class CaptionTextField : public QPlainTextEdit {
    Q_OBJECT

public:
    CaptionTextField(EditorModel& model, CaptionBlock block, QWidget* parent = nullptr);

    const CaptionBlock& block() const { return block_; }
    void setBlock(CaptionBlock block);
    bool editing() const { return editing_.has_value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void serveRequest();
    void showText(const QString& text);
    void typed();
    void fitLines();

    EditorModel& model_;
    CaptionBlock block_;
    std::optional<CaptionBlock> editing_;
    bool cancelled_ = false;
    bool showing_ = false;
};

}  // namespace lumivane

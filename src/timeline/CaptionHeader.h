#pragma once

#include <QWidget>

class QMenu;

namespace lumivane {

class EditorModel;
class MiniKey;

// The header of the caption lane, 176 × 30: "C1" (faint while the captions are hidden), the eye key that
// hides and shows them, and "Captions", lit while the captions are focused or a caption block is picked.
// A click elsewhere on it focuses the captions (the inspector then shows their style); its menu hides or
// shows them and deletes the caption track.
//
// Thread contract: main thread only.
class CaptionHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int laneHeight = 30;

    explicit CaptionHeader(EditorModel& model, QWidget* parent = nullptr);

    bool hiddenCaptions() const;
    // Focused, or some caption block picked.
    bool active() const;
    MiniKey& eyeKey() const { return *eye_; }

    // The context menu as it is now (the caller owns it).
    QMenu* makeMenu(QWidget* parent = nullptr);
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setCaptionsHidden(bool hidden);

    EditorModel& model_;
    MiniKey* eye_;
};

}  // namespace lumivane

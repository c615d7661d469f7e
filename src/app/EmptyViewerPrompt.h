#pragma once

#include <QWidget>

#include <functional>

namespace lumivane {

// What the viewer shows for an edit without clips: a dashed frame with a film-strip icon and two lines
// of advice. With an empty library a click anywhere in the frame opens the Import Media panel. In a
// small viewer the icon gives way to the advice, which is always shown whole.
//
// Thread contract: main thread only.
class EmptyViewerPrompt : public QWidget {
    Q_OBJECT

public:
    EmptyViewerPrompt(std::function<void()> onImport, QWidget* parent = nullptr);

    void setHasMedia(bool hasMedia);
    bool hasMedia() const { return hasMedia_; }
    QString title() const;
    QString subtitle() const;

    // Where the stack's parts go at the prompt's size: the texts at the height their wrapped lines need,
    // and above them the icon, smaller or left out (empty) when the prompt is too low for all three.
    struct Layout {
        QRectF icon;
        QRectF title;
        QRectF subtitle;
    };
    Layout layout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> onImport_;
    bool hasMedia_ = false;
    bool hovering_ = false;
};

}  // namespace lumivane

#pragma once

#include <QWidget>

#include <functional>

namespace lumivane {

// What the viewer shows for an edit without clips: a dashed frame with a film-strip icon and two lines
// of advice. With an empty library a click anywhere in the frame opens the Import Media panel.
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

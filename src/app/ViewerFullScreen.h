#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

class QMainWindow;

namespace lumivane {

// The full-screen viewer's window changes. Entering keeps the window's geometry, its state, and whether
// its toolbar and menu bar show; puts it in full screen; hides both bars; and lays a cover over the
// content that paints a black margin of 2 points and black rounded corners (radius 26) and lets every
// click through. Leaving puts everything back as it was. A window that the window manager had already
// made full screen only hides and shows its toolbar.
//
// Thread contract: main thread only.
class ViewerFullScreen {
public:
    static constexpr double margin = 2;
    static constexpr double cornerRadius = 26;

    void enter(QMainWindow& window);
    void exit(QMainWindow& window);

    bool holdsState() const { return held_; }
    QWidget* cover() const { return cover_; }

private:
    bool held_ = false;
    QByteArray geometry_;
    Qt::WindowStates states_;
    bool toolbarShown_ = true;
    bool menuBarShown_ = true;
    QPointer<QWidget> cover_;
};

// Black everywhere in its bounds but inside a rounded rectangle `inside`.
class CoverView : public QWidget {
    Q_OBJECT

public:
    explicit CoverView(QWidget* parent = nullptr);
    QRectF inside() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lumivane

#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace lumivane {

class HoverFade;

// What the program's small drawn buttons share: a click runs `action`; the pointer's hover is tracked
// and faded over 0.12 s (hovering() flips at once, hoverBlend() follows the fade); focus that came from
// the keyboard is told apart from focus given by a click or a window coming forward, since only the
// former shows a ring. Subclasses paint everything themselves.
//
// Thread contract: main thread only.
class ChromeButton : public QAbstractButton {
    Q_OBJECT

public:
    bool hovering() const;

protected:
    explicit ChromeButton(std::function<void()> action, QWidget* parent = nullptr);

    // `resting` moved toward `hovered` as far as the hover fade has come.
    QColor hoverBlend(const QColor& resting, const QColor& hovered) const;
    // Whether the button has focus that came from Tab (or a shortcut).
    bool keyboardFocus() const { return keyboardFocus_; }
    // The pointer came over the button or left it (entering and leaving the widget do this; a button whose
    // shape is not its whole rectangle follows the pointer itself).
    void setHovering(bool hovering);

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    HoverFade* hover_;
    bool keyboardFocus_ = false;
};

}  // namespace lumivane

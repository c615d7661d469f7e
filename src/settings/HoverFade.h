#pragma once

#include <QColor>
#include <QObject>

class QVariantAnimation;
class QWidget;

namespace lumivane {

// The hover state of a small control and its 0.12 s ease-out fade: `hovering` flips at once, `amount`
// follows it from 0 (resting) to 1 (hovered) and repaints the owner as it goes (and says so, for what
// else follows the hover). Controls blend their resting and hovered colours by `amount`.
//
// Thread contract: main thread only.
class HoverFade : public QObject {
    Q_OBJECT

public:
    static constexpr int durationMilliseconds = 120;

    explicit HoverFade(QWidget* owner);

    bool hovering() const { return hovering_; }
    void setHovering(bool hovering);
    double amount() const { return amount_; }
    // `resting` moved toward `hovered` by amount().
    QColor blend(const QColor& resting, const QColor& hovered) const;

signals:
    // `amount` moved.
    void changed();

private:
    QWidget* owner_;
    QVariantAnimation* animation_;
    bool hovering_ = false;
    double amount_ = 0;
};

}  // namespace lumivane

/*
 * Lays out one button per option and highlights those whose value equals the picked one. A click
 * only reports the value through the pick function; the highlight moves when the owner answers
 * with setPicked. The buttons hold no state of their own: they read options and pick from the
 * strip as they paint, which ties them to its lifetime.
 */
#include "inspector/ShapeLabels.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

#include "settings/ChromeButton.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

// Keeps a reference to the strip and an index into its options, so the options must not be
// reordered or removed while the buttons exist.
class ShapeLabels::Label : public ChromeButton {
public:
    Label(ShapeLabels& strip, std::size_t index)
        : ChromeButton([&strip, index] {
              if (strip.pick_) strip.pick_(strip.options_[index].value);
          }),
          strip_(strip), index_(index) {
        const Option& option = strip.options_[index];
        setFont(interfaceFont(10, QFont::Medium));
        setText(option.label);
        setToolTip(option.help);
        // An option with a drawing may have no label, so its help text then names it for assistive
        // tools.
        setAccessibleName(option.label.isEmpty() ? option.help : option.label);
        setFocusPolicy(Qt::TabFocus);
        // Measured after setFont, or the width would belong to another font. An advance of 30.4
        // gives 42.4 with the padding, rounded up to 43 so that the text is not cut.
        const QFontMetricsF metrics(font());
        const int width = option.draw ? option.drawnSize.width()
                                      : static_cast<int>(std::ceil(metrics.horizontalAdvance(option.label) + 12));
        const int height = option.draw ? option.drawnSize.height() : 15;
        setFixedSize(width, height);
    }

    bool picked() const { return strip_.options_[index_].value == strip_.picked_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        if (picked()) {
            QPainterPath back;
            back.addRoundedRect(bounds, 3, 3);
            painter.fillPath(back, Palette::inkColor(0.14));
        }
        if (keyboardFocus()) {
            QPainterPath ring;
            // Moved in by half the pen's width, so the 1-wide ring lies wholly inside the button.
            ring.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
            painter.strokePath(ring, QPen(Palette::accentColor(), 1));
        }
        QColor ink = Palette::textColor();
        ink.setAlphaF(picked() ? 1 : 0.55);
        const Option& option = strip_.options_[index_];
        if (option.draw) {
            option.draw(painter, bounds, ink);
            return;
        }
        painter.setPen(ink);
        painter.drawText(bounds, Qt::AlignCenter, option.label);
    }

private:
    ShapeLabels& strip_;
    std::size_t index_;
};

ShapeLabels::ShapeLabels(std::vector<Option> options, QString picked, std::function<void(const QString&)> pick,
                         QWidget* parent)
    : QWidget(parent), options_(std::move(options)), picked_(std::move(picked)), pick_(std::move(pick)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    for (std::size_t i = 0; i < options_.size(); ++i) {
        // The label is created without a parent; adding it to the layout makes the strip its
        // owner. Its constructor reads options_, which is already filled here.
        auto* label = new Label(*this, i);
        buttons_.push_back(label);
        row->addWidget(label);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShapeLabels::setPicked(const QString& value) {
    if (value == picked_) return;
    picked_ = value;
    // Every button repaints, since both the old and the new pick change their look; sizes do not
    // depend on the pick.
    for (Label* label : buttons_) label->update();
}

// Relies on buttons_ and options_ sharing the same order. If two options had the same value, the
// first would be returned.
QAbstractButton* ShapeLabels::button(const QString& value) const {
    for (std::size_t i = 0; i < options_.size(); ++i)
        if (options_[i].value == value) return buttons_[i];
    return nullptr;
}

void ShapeLabels::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(back, Palette::bgColor());
}

}  // namespace lumivane

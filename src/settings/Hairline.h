#pragma once

#include <QWidget>

namespace lumivane {

// The one-point separator line the panels share: 1 wide and as tall as its place when vertical, else
// 1 high and as wide. A plain line is the theme's ink at its stroke opacity; a solid one is the opaque
// hairline colour (Palette::hairlineSolidColor), for lines that must not show what lies under them.
class Hairline : public QWidget {
    Q_OBJECT

public:
    explicit Hairline(bool vertical = false, bool solid = false, QWidget* parent = nullptr);

    bool vertical() const { return vertical_; }
    bool solid() const { return solid_; }

    // The colour a hairline of that kind draws in now.
    static QColor color(bool solid);

    // Makes `widget` a line in a layout: 1 wide and stretching down when vertical, else 1 high and
    // stretching across.
    static void shapeAsLine(QWidget& widget, bool vertical);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool vertical_;
    bool solid_;
};

}  // namespace lumivane

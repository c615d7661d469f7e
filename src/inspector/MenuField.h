#pragma once

#include <QString>
#include <QToolButton>

#include <optional>

class QMenu;

namespace lumivane {

class HoverFade;

// A pull-down menu drawn as a field: a QToolButton that opens its QMenu (menu()) on a click, or on
// Space while it has the focus, with Qt's menu indicator hidden. Its label row, padded 11 either side
// and `height` tall across all the width it is given: an optional symbol (12 points, medium, accent),
// the label (11.5 points, text colour, one line, shortened in the middle when too long), flexible space
// of at least 4 and "chevron.down" (8.5 points, bold, dim text), 8 apart. Behind it a rounded rectangle
// (radius 8) of ink at the theme's hover opacity while hovered, else the field colour, edged 1 inside
// with ink at 0.05.
//
// Thread contract: main thread only.
class MenuField : public QToolButton {
    Q_OBJECT

public:
    MenuField(QString label, double height, std::optional<QString> symbol = std::nullopt, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString& label);
    void setSymbol(std::optional<QString> symbol);
    // The label as drawn now (shortened to fit).
    QString shownLabel() const;
    // The menu whose items the field offers (made with the field).
    QMenu* itemsMenu() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF labelRect() const;

    QString label_;
    double height_;
    std::optional<QString> symbol_;
    HoverFade* hover_;
};

}  // namespace lumivane

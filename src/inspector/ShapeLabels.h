#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QPainter;

namespace lumivane {

// A row of small labels of which one is shown as picked (the mode choosers of the speed ramp and zoom
// move editors, and the zoom move editor's ease buttons). One plain button per option, left to right,
// 1.5 apart and inset 1.5 on a rounded rectangle (radius 4) in the background colour. A button is 15
// tall over a rounded rectangle (radius 3) of ink at 0.14 when its value is the picked one; its label,
// the option's text in 10 points, medium weight, padded 6 either side (or the option's own drawing in
// a frame of its own size), is the text colour at full opacity when picked and at 0.55 otherwise. Each
// button's tooltip is its option's help.
//
// Clicking a button (or Space on it) calls `pick` with its value, also when it is the picked one. The
// strip keeps no pick of its own: it shows another only when told (setPicked).
//
// Thread contract: main thread only.
class ShapeLabels : public QWidget {
    Q_OBJECT

public:
    struct Option {
        QString value;
        QString label;
        QString help;
        // A drawing in place of the label (in the colour given, inside the given frame), and its size.
        std::function<void(QPainter&, const QRectF&, const QColor&)> draw = {};
        QSize drawnSize = {};
    };

    ShapeLabels(std::vector<Option> options, QString picked, std::function<void(const QString&)> pick,
                QWidget* parent = nullptr);

    const QString& picked() const { return picked_; }
    void setPicked(const QString& value);
    // The button of a value, or null.
    QAbstractButton* button(const QString& value) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Label;

    std::vector<Option> options_;
    std::vector<Label*> buttons_;
    QString picked_;
    std::function<void(const QString&)> pick_;
};

}  // namespace lumivane

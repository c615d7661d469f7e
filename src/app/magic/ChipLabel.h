#pragma once

#include <QString>
#include <QToolButton>

namespace lumivane {

// The look of the model and effort chips, and the menu button under it: a capsule 24 high of ink at
// 0.07 holding, 4 apart and 9 in from either end, an optional symbol (10 points, semibold), the title
// (11 points, medium) and a chevron (8 points, bold, at 0.7), all in the theme's chip colour. A click,
// or Space while it has the focus (Tab reaches it), opens its menu under it; Qt's own menu indicator is
// not drawn. It keeps its natural size.
//
// Thread contract: main thread only.
class ChipLabel : public QToolButton {
    Q_OBJECT

public:
    static constexpr double height = 24;

    ChipLabel(QString symbol, QString title, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString title_;
};

}  // namespace lumivane

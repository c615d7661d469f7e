#pragma once

#include <QString>
#include <QWidget>

namespace lumivane {

// The inspector's header, 44 tall, padded 16 either side: the icon in a box 18 wide (the solid glyph 15
// × 11, or a symbol at 12 points, medium), dim text colour; 9 apart, the title in 13 points, semibold,
// the text colour, on one line (shortened at the end when too long).
//
// Thread contract: main thread only.
class InspectorHeader : public QWidget {
    Q_OBJECT

public:
    explicit InspectorHeader(QWidget* parent = nullptr);

    // `symbol` "solid" draws the solid glyph.
    void display(const QString& symbol, const QString& title);
    const QString& symbol() const { return symbol_; }
    const QString& title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString title_;
};

}  // namespace lumivane

#pragma once

#include <QWidget>

namespace lumivane {

// One key combination as a cap: its text at 11.5 medium in the text colour, padded 7, at least 24 wide
// and 22 high, on the raised colour (radius 5) with a 1-wide ink line at 10 % inside its edge.
class KeyCap : public QWidget {
    Q_OBJECT

public:
    explicit KeyCap(QString text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace lumivane

#pragma once

#include <QWidget>

class QVBoxLayout;

namespace lumivane {

// The rounded panel the settings tabs put their rows on: filled with the field colour, corner radius
// `radius`, and, when `outlined`, a 1-wide ink line at the hairline opacity inside its edge. Rows go
// into layout(), stacked without spacing.
class SettingsCard : public QWidget {
    Q_OBJECT

public:
    explicit SettingsCard(double radius = 9, bool outlined = false, QWidget* parent = nullptr);

    QVBoxLayout* rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    bool outlined_;
    QVBoxLayout* rows_;
};

// Fills `tab` with a vertical scroll area (no frame, no horizontal bar, showing the panel through it)
// and returns the column inside it, with those margins and that spacing.
QVBoxLayout* addScrollingColumn(QWidget& tab, const QMargins& margins, int spacing);

// Paints the card's fill (the field colour, corner radius `radius`) over the whole of `widget`.
void paintCardFill(QWidget& widget, double radius = 9);
// Enables `widget`, or disables it and draws it at 40 %.
void setActiveOrFaded(QWidget& widget, bool on);

}  // namespace lumivane

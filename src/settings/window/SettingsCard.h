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

}  // namespace lumivane

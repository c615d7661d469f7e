#pragma once

#include <QAbstractButton>

namespace lumivane {

// The small on/off switch of the settings tabs: a 28 × 16 track, the accent colour when on and ink at
// 0.22 when off, with a white knob. A click or Space flips it (Tab reaches it); toggled() reports it.
// Disabled it is drawn at 40 %.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchToggle(bool on, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {28, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumivane

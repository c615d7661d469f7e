#pragma once

#include <QAbstractButton>

#include "model/Marker.h"

namespace lumivane {

// One marker in the marker panel's list: its tint's dot, its name and its time, 26 points high. Clicking
// it runs the panel's jump; it is highlighted under the pointer and while it is the marker being edited.
//
// Thread contract: main thread only.
class MarkerRow : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 26;

    MarkerRow(Marker marker, QString time, bool current, QWidget* parent = nullptr);

    const Marker& marker() const { return marker_; }
    bool current() const { return current_; }
    void setCurrent(bool current);
    bool hovering() const { return hovering_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Marker marker_;
    QString time_;
    bool current_ = false;
    bool hovering_ = false;
};

}  // namespace lumivane

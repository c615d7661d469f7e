#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace lumivane {

class HoverFade;

// A track's gain in its header, 46 × 22: "+3.5", "0.0", "−2.0", "−∞". Dragging it sideways (from 3 points
// on) changes the gain by 0.15 dB a point, right louder; a click turns it into a field where a value is
// typed: Return or leaving the field takes it, Escape keeps the old gain. `onChange` gets each new gain
// (−60…12, in tenths), `onEnd` runs when a drag or an entry is over, so each becomes one undo step. The
// keyboard focus then goes back to the timeline.
//
// Thread contract: main thread only.
class GainPill : public QWidget {
    Q_OBJECT

public:
    static constexpr double dragThreshold = 3;
    static constexpr double dbPerPoint = 0.15;

    GainPill(std::function<void(double)> onChange, std::function<void()> onEnd, QWidget* parent = nullptr);

    double db() const { return db_; }
    void setDb(double db);
    bool editing() const { return editing_; }
    bool dragging() const { return startDB_.has_value(); }
    QLineEdit& field() const { return *field_; }
    // The text the pill shows when not editing.
    QString text() const;

    // A gain typed: "," reads as "." and "−" as "-", anything but digits, "." and "-" is dropped; the rest
    // must be a decimal number. In tenths (halves away from zero), within −60…12; none otherwise.
    static std::optional<double> typedGain(const QString& text);
    // The gain a drag of `translation` points gives from `start`.
    static double draggedGain(double start, double translation);
    // What the field opens with: "-60" at or below −59.5 dB, else the gain with one decimal.
    static QString fieldText(double db);

    void beginEditing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();
    void stopEditing();

    std::function<void(double)> onChange_;
    std::function<void()> onEnd_;
    HoverFade* hover_;
    QLineEdit* field_;
    double db_ = 0;
    std::optional<double> startDB_;
    std::optional<QPointF> press_;
    bool editing_ = false;
};

}  // namespace lumivane

#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

namespace lumivane {

// Up and Down arrow stepping for a number field. While the field has the keyboard focus and is on
// screen, a key monitor (an event filter on the application) is installed; it exists at no other time,
// so arrow keys reach every other view as usual. The monitor takes each Up or Down key pressed without
// Ctrl, Alt or Meta (Shift may be held): it calls `step(up, shift)` and swallows the key, also ahead of
// any window shortcut on those keys. Every other key passes untouched.
//
// The ArrowSteps object is a child of its field and watches the field's focus, showing and hiding:
// gaining focus while shown, or being shown while focused, installs the monitor (any earlier one is
// removed first, so there is never more than one); losing focus, hiding and the field's end remove it.
//
// Thread contract: main thread only.
class ArrowSteps : public QObject {
    Q_OBJECT

public:
    using Step = std::function<void(bool up, bool shift)>;

    ArrowSteps(QWidget* field, Step step);
    ~ArrowSteps() override;

    // Whether the key monitor is installed now.
    bool monitoring() const { return monitor_ != nullptr; }
    // Monitors installed in the whole program now (for checks that none outlives its field).
    static int liveMonitors();

    // What the monitor does with one key press: true (swallow) when it stepped.
    static bool handleKey(const QKeyEvent& event, const Step& step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Monitor;

    void install();
    void remove();
    void follow();

    QPointer<QWidget> field_;
    Step step_;
    std::unique_ptr<Monitor> monitor_;
};

}  // namespace lumivane

/*
 * Lets the arrow keys step a number field by filtering the whole application's events, but only
 * while the field can use them. Events of the field lead to follow, which creates or destroys the
 * Monitor to match; the Monitor passes key presses to handleKey, which calls the step function.
 */
#include "inspector/ArrowSteps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace lumivane {

namespace {

int monitorCount = 0;

bool isStepKey(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Up && event.key() != Qt::Key_Down) return false;
    // Only these three modifiers are tested, because Qt sets the keypad modifier on arrow keys on
    // macOS and a test for no modifiers at all would miss them.
    return !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

// The application-wide key filter that exists while the field is focused and shown.
class ArrowSteps::Monitor : public QObject {
public:
    explicit Monitor(const Step& step) : step_(step) {
        ++monitorCount;
        qApp->installEventFilter(this);
    }
    ~Monitor() override {
        // qApp is null once the application object is gone.
        if (qApp) qApp->removeEventFilter(this);
        --monitorCount;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the arrows before window shortcuts do, so that the key press comes through.
            auto* key = static_cast<QKeyEvent*>(event);
            if (isStepKey(*key)) {
                key->accept();
                return true;
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        return handleKey(*static_cast<QKeyEvent*>(event), step_);
    }

private:
    // Refers to the step_ of the owning ArrowSteps, which therefore has to outlive the Monitor;
    // its destructor removes the Monitor first.
    const Step& step_;
};

ArrowSteps::ArrowSteps(QWidget* field, Step step) : QObject(field), field_(field), step_(std::move(step)) {
    field->installEventFilter(this);
    follow();
}

ArrowSteps::~ArrowSteps() { remove(); }

int ArrowSteps::liveMonitors() { return monitorCount; }

bool ArrowSteps::handleKey(const QKeyEvent& event, const Step& step) {
    if (!isStepKey(event)) return false;
    // An empty step function is skipped, yet the key is still swallowed.
    if (step) step(event.key() == Qt::Key_Up, event.modifiers() & Qt::ShiftModifier);
    return true;
}

bool ArrowSteps::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::HideToParent:
            case QEvent::ShowToParent: follow(); break;
            default: break;
        }
    }
    // The field is only watched, so its events go on to it.
    return false;
}

void ArrowSteps::follow() {
    // field_ turns null when the field is destroyed, which counts as inactive.
    const bool active = field_ && field_->hasFocus() && field_->isVisible();
    if (active && !monitor_) install();
    else if (!active) remove();
}

void ArrowSteps::install() {
    remove();
    monitor_ = std::make_unique<Monitor>(step_);
}

void ArrowSteps::remove() { monitor_.reset(); }

}  // namespace lumivane

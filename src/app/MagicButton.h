#pragma once

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "app/MagicButtonModel.h"

namespace lumivane {

class ChromeButton;

// The assistant's button in the toolbar: a capsule "Magic" (or the worker's name while someone works,
// "Stop" under the pointer then) with a status line to its left. Pressing it while work runs stops the
// work; otherwise it refreshes the agent apps' connection states and opens the assistant's popover.
// Everything it shows is derived from one MagicButtonInputs value (see magic_button); call refresh()
// when any of it may have changed.
//
// Thread contract: main thread only.
class MagicButton : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        std::function<MagicButtonInputs()> inputs;
        std::function<void()> refreshConnections;  // on showing, on activation and before opening
        std::function<void()> stop;                // stops every kind of assistant work
        std::function<void()> open;                // opens the assistant's popover
    };

    explicit MagicButton(Hooks hooks, QWidget* parent = nullptr);

    void refresh();
    void press();
    // What the capsule reads now (the stop face while working and hovered).
    QString title() const;
    QString statusLine() const { return status_; }
    // The text fading out after a change of status (empty once the fade is over), and the new text's opacity.
    QString fadingStatus() const { return fading_; }
    double statusOpacity() const;
    QWidget* capsule() const;
    const MagicButtonInputs& inputs() const { return inputs_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Capsule;
    void place();

    Hooks hooks_;
    MagicButtonInputs inputs_;
    QString status_;
    QString fading_;              // the status before the last change, while it fades out
    QVariantAnimation fade_;      // 0 → 1 over the fade: the new text's share
    Capsule* capsule_;
    QTimer spin_;  // turns the spinner while someone works
};

}  // namespace lumivane

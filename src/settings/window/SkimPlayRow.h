#pragma once

#include <QWidget>

namespace lumivane {

class Preferences;
class SegmentedChoice;

// The row under Play / Pause: "↳  While skimming, play from" with the choice Playhead / Skimmer, bound to
// the preference "playFromSkimmer" (missing = on, Skimmer). 34 high, 24 in at the leading side.
class SkimPlayRow : public QWidget {
    Q_OBJECT

public:
    explicit SkimPlayRow(Preferences& preferences, QWidget* parent = nullptr);

    SegmentedChoice* choice() const { return choice_; }

private:
    SegmentedChoice* choice_;
};

}  // namespace lumivane

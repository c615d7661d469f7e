#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "assistant/LocalRecipe.h"
#include "model/MagicPlan.h"

namespace lumivane {

class EditorModel;

// What an outside agent's run asks of the agent show, which paints over the main window and so lives a
// level above the session: the program fills these (ProgramHooks.cpp), tests fill them with recorders.
// Each empty member is the run without a show: no overlay, and a plan that no show plays lands at once
// through EditorModel::commitMagicEdits.
struct MagicShowSeam {
    // Whether a show is playing now (MagicShow::current). Empty: never.
    std::function<bool()> showPlaying;
    // Plays the plan as a show and runs `done` when it has ended; false when it did nothing. Empty: false.
    std::function<bool(EditorModel& editor, const MagicPlan& plan, std::function<void()> done)> play;
    // The same for an outside agent's plan, the Magic button naming the agent (its display name) while
    // the show plays. Empty: play.
    std::function<bool(EditorModel& editor, const MagicPlan& plan, const QString& agent, std::function<void()> done)>
        playAgentPlan;
    // Fits the timeline to the plan's outcome before the show. Empty: nothing.
    std::function<void(EditorModel& editor, const MagicPlan& plan)> framePlan;
    // The thinking overlay: shown for an agent (label and cursor colour), whether one is current, handed
    // over to the show, and faded out without completion. Empty: no overlay.
    std::function<void(EditorModel& editor, const QString& label, const QColor& color)> beginThinking;
    std::function<bool()> thinkingShown;
    std::function<void()> handOverThinking;
    std::function<void()> fadeOutThinking;

    // The on-device run (MagicShow::startMagicRun): does nothing while the assistant is busy, while a
    // show plays or without a timeline canvas; else it analyses, plans and plays, and calls `completion`
    // with the run's summary text and whether it changed the project. Empty: nothing starts.
    std::function<void(EditorModel& editor, const LocalRecipe& recipe,
                       std::function<void(const QString& text, bool changed)> completion)>
        startMagicRun;
    // The program-wide run counter that stopping Magic raises (MagicShow::runGeneration). Empty: 0.
    std::function<int()> runGeneration;
    // Moves the current overlay to thinking and flies a ghost of every clip `finalProject` adds
    // (MagicThinking::showGhosts). Empty: nothing.
    std::function<void(const Project& finalProject)> showGhosts;
    // Seconds until the newest ghost has drawn, never below 0 (MagicThinking::ghostWait). Empty: 0.
    std::function<double()> ghostWait;
};

}  // namespace lumivane

#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/ClipAnalysis.h"
#include "analysis/MusicAnalysis.h"
#include "assistant/EditDecision.h"
#include "assistant/LocalRecipe.h"
#include "model/MediaAsset.h"
#include "platform/audio/HostClock.h"

class QWidget;

namespace lumivane {

class EditorModel;
class MagicState;

// The on-device assistant's run: it picks the media to cut from and the music, analyses them (at most
// three at once, off the main thread), plans a first cut or an improvement, and hands the plan to the
// show, after the thinking overlay has drawn its ghosts, or commits it at once when "Show Magic at work"
// is off. A stop (MagicShow::stop raises the run generation) drops the run at its next step.
//
// Thread contract: main thread only; the analyses run on "lumivane.magic-analysis" and come back one
// by one as they end.
struct MagicRun {
    using Completion = std::function<void(const QString& text, bool ok)>;
    using Source = std::pair<MediaAsset, ClipAnalysis>;
    using MusicPair = std::pair<MediaAsset, MusicAnalysis>;

    int generation = 0;
    std::vector<MediaAsset> candidates;  // project asset order
    std::set<Uuid> candidateIDs;
    std::optional<MediaAsset> music;      // analysed as music
    std::optional<MediaAsset> musicToAdd; // library music an improvement may add
    LocalRecipe recipe;
    bool improve = false;
    QPointer<EditorModel> model;
    Completion completion;
    double t0 = 0;
    std::size_t clipsAtStart = 0;

    // What the run waits on and calls outside itself: the program's defaults; tests replace them.
    struct Hooks {
        HostClock clock;                                                    // the run's clock
        std::function<void(double seconds, std::function<void()>)> after;  // main thread, later; default: a timer
        std::function<void()> beep;                                         // default: QApplication::beep
        // Any thread. Default: ClipAnalysis::load and MusicAnalysis::load.
        std::function<std::optional<ClipAnalysis>(const std::string& path, MediaKind kind)> loadClip;
        std::function<std::optional<MusicAnalysis>(const std::string& path)> loadMusic;
        std::function<double()> date;  // seconds since 2001 handed to the planner; default: the clock of the wall
    };
    static Hooks& hooks();
    // The default hooks (for a test's TearDown).
    static void resetHooks();

    // The run's entry (see MagicShow::startMagicRun).
    static void start(EditorModel& model, const LocalRecipe& recipe, Completion completion);

    // The media a run would take and the music table; no effect. Pending assets (not opened yet by the
    // media store) are never taken.
    struct Choice {
        std::vector<MediaAsset> candidates;
        std::optional<MediaAsset> music;
        std::optional<MediaAsset> musicToAdd;
        bool improve = false;
        bool footagePending = false;  // a video or photo it might take is not opened yet
    };
    static Choice choose(EditorModel& model, const LocalRecipe& recipe);
    // Why a run of the recipe would not start on the editor now (see MagicShow::whyNoRun).
    static std::optional<QString> whyNoRun(EditorModel& model, const LocalRecipe& recipe);
    // The refusal sentence for a recipe that named media, or none (then the run beeps).
    static std::optional<QString> refusal(const LocalRecipe& recipe, bool improve);
    // The notes of a first cut: too little footage for the length asked, and with `every` the clips left
    // out and the length every clip made.
    static QStringList cutNotes(const EditDecision& decision, const LocalRecipe& recipe, std::size_t sources);
    // The reply of an improvement.
    static QString improveReply(const std::string& summary, bool focused, const std::optional<std::string>& message);
};

}  // namespace lumivane

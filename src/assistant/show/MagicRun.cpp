// The on-device run: start, media choice, analyses, planning, hand-over; its texts and scripted checks.
#include "assistant/show/MagicRun.h"

#include <QApplication>
#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "assistant/AutoPlanner.h"
#include "assistant/Choreographer.h"
#include "assistant/LocalImprover.h"
#include "assistant/MagicState.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicLock.h"
#include "assistant/show/MagicShow.h"
#include "assistant/show/MagicThinking.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "model/Date.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

namespace {

// The shortest video a run cuts from, in seconds; photos are always taken.
constexpr double shortestFootage = 1.0;

// Supplies the real timer, beep, loaders and date behind MagicRun::hooks(). The clock is not set
// here, so it keeps the default that Hooks gives it.
MagicRun::Hooks defaultHooks() {
    MagicRun::Hooks hooks;
    hooks.after = [](double seconds, std::function<void()> work) {
        // With qApp as context the work runs on the application's thread and is dropped if the
        // application goes first. A negative delay counts as 0, and fractions of a millisecond are
        // cut off: 0.0125 seconds waits 12 ms.
        QTimer::singleShot(static_cast<int>(std::max(0.0, seconds) * 1000), qApp, std::move(work));
    };
    hooks.beep = [] { QApplication::beep(); };
    // Both loaders are called from the analysis queue, up to three at a time for one run, so a
    // replacement must not touch widgets or unguarded shared state.
    hooks.loadClip = [](const std::string& path, MediaKind kind) { return ClipAnalysis::load(path, kind); };
    hooks.loadMusic = [](const std::string& path) { return MusicAnalysis::load(path); };
    // Counts seconds from the model's own reference date, not from 1970: the Unix time now minus
    // the Unix time of that date.
    hooks.date = [] {
        return static_cast<double>(QDateTime::currentSecsSinceEpoch()) - Date::referenceDateUnixTime;
    };
    return hooks;
}

// Matches a whole argument, so "--magic-local" does not count as "--magic".
bool launchedWith(const EditorModel& model, const char* argument) {
    const auto& args = model.arguments();
    return std::find(args.begin(), args.end(), argument) != args.end();
}

void writeError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// Runs snprintf twice, first to measure and then to write: "%.1fs" with 12.34 measures 5
// characters and gives "12.3s". The values go through C varargs, so a std::string has to be passed
// as c_str(). A failed measurement gives an empty string.
std::string format(const char* pattern, auto... values) {
    const int n = std::snprintf(nullptr, 0, pattern, values...);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern, values...);
    return out;
}

// Made on first use and shared by every run, so jobs still under way from a stopped run can
// overlap with those of the next one.
std::shared_ptr<DispatchQueue> analysisQueue() {
    static const auto queue = DispatchQueue::concurrent("lumivane.magic-analysis", 3);
    return queue;
}

// The result points into project.assets and holds only while that vector is unchanged; null when
// no asset has the id.
const MediaAsset* assetByID(const Project& project, const Uuid& id) {
    for (const MediaAsset& asset : project.assets)
        if (asset.id == id) return &asset;
    return nullptr;
}

// The longest of the assets; the first wins a tie.
std::optional<MediaAsset> longest(const std::vector<MediaAsset>& assets) {
    std::optional<MediaAsset> best;
    for (const MediaAsset& a : assets)
        if (!best || a.contentLength() > best->contentLength()) best = a;
    return best;
}

// A run keeps the generation it started with. Work that comes back later, from a timer or an
// analysis, asks here first and returns without effect once the current generation has moved on.
bool stale(int generation) { return MagicShow::runGeneration() != generation; }

// The bookkeeping of one run's analyses, shared by its jobs. Its fields change on the main thread
// alone; the worker merely carries the pointer along and hands its results back through runOnMain,
// which is why there is no mutex.
struct Analysis {
    struct Job {
        Uuid id;
        std::string path;
        MediaKind kind = MediaKind::video;
        bool isMusic = false;
    };
    std::shared_ptr<MagicRun> run;
    std::vector<Job> jobs;
    // Index of the first job not yet started, while `done` counts those that ended, so done <=
    // next <= jobs.size() holds throughout.
    std::size_t next = 0;
    std::size_t done = 0;
    // Keyed by asset id; an asset whose analysis gave nothing has no entry and is later left out
    // of the sources.
    std::map<Uuid, ClipAnalysis> clips;
    std::optional<MusicAnalysis> music;
    std::function<void(std::vector<MagicRun::Source>, std::optional<MagicRun::MusicPair>)> finished;
};

// Declared ahead because startJob and jobEnded lead to each other: each ended job may start the
// next.
void startJob(const std::shared_ptr<Analysis>& analysis);

// Runs on the main thread once per job, whether or not it gave a result. With 5 jobs, 3 start at
// once; the first two ends start jobs 4 and 5, the next two start nothing, and the fifth hands the
// results to `finished`.
void jobEnded(const std::shared_ptr<Analysis>& analysis, const Uuid& id, std::optional<ClipAnalysis> clip,
              std::optional<MusicAnalysis> music) {
    if (clip) analysis->clips.emplace(id, std::move(*clip));
    if (music) analysis->music = std::move(music);
    ++analysis->done;
    const int total = static_cast<int>(analysis->jobs.size());
    // May come before the stale check, since analysisStatus itself ignores an old generation. The
    // last job makes done equal total, which clears the status.
    MagicShow::analysisStatus(static_cast<int>(analysis->done), total, analysis->run->generation, MagicState::shared());
    // A stopped run starts no more analyses; those under way end and are dropped.
    if (stale(analysis->run->generation)) return;
    // One end starts at most one job, which keeps the number under way at no more than the three
    // that analyzeRunMedia began with.
    if (analysis->next < analysis->jobs.size()) startJob(analysis);
    if (analysis->done < analysis->jobs.size()) return;
    // Collected in the order of the candidates rather than the order in which the analyses ended,
    // so the planner's input does not depend on which file loaded fastest.
    std::vector<MagicRun::Source> sources;
    for (const MediaAsset& candidate : analysis->run->candidates)
        if (const auto found = analysis->clips.find(candidate.id); found != analysis->clips.end())
            sources.emplace_back(candidate, found->second);
    std::optional<MagicRun::MusicPair> musicPair;
    // Music is passed on only with its analysis; if that failed, the run goes on without music.
    if (analysis->run->music && analysis->music) musicPair.emplace(*analysis->run->music, *analysis->music);
    analysis->finished(std::move(sources), std::move(musicPair));
}

// Takes the next waiting job, so it may be called only on the main thread and while next <
// jobs.size(); both callers see to that.
void startJob(const std::shared_ptr<Analysis>& analysis) {
    const Analysis::Job job = analysis->jobs[analysis->next++];
    // The loaders are copied here, on the main thread, so a job under way keeps the ones it
    // started with even if resetHooks() replaces the set meanwhile.
    auto loadClip = MagicRun::hooks().loadClip;
    auto loadMusic = MagicRun::hooks().loadMusic;
    analysisQueue()->async([analysis, job, loadClip, loadMusic] {
        std::optional<ClipAnalysis> clip;
        std::optional<MusicAnalysis> music;
        if (job.isMusic) {
            music = loadMusic(job.path);
        } else {
            clip = loadClip(job.path, job.kind);
        }
        // The lambda is mutable because its captured results are moved on into jobEnded; in a
        // const closure they could only be copied.
        runOnMain([analysis, id = job.id, clip = std::move(clip), music = std::move(music)]() mutable {
            jobEnded(analysis, id, std::move(clip), std::move(music));
        });
    });
}

// Analyses the run's candidates and music; `finished` gets the results on the main thread.
void analyzeRunMedia(const std::shared_ptr<MagicRun>& run,
                     std::function<void(std::vector<MagicRun::Source>, std::optional<MagicRun::MusicPair>)> finished) {
    auto analysis = std::make_shared<Analysis>();
    analysis->run = run;
    analysis->finished = std::move(finished);
    // Prefers the playable path when the asset has one and falls back to the asset's own path.
    const auto jobOf = [](const MediaAsset& asset, bool isMusic) {
        return Analysis::Job{asset.id, asset.playablePath ? *asset.playablePath : asset.path, asset.kind, isMusic};
    };
    for (const MediaAsset& candidate : run->candidates) analysis->jobs.push_back(jobOf(candidate, false));
    // The music is one more job, queued last and counted in the total: 4 clips and a song begin as
    // "Analyzing 0 of 5".
    if (run->music) analysis->jobs.push_back(jobOf(*run->music, true));
    const int total = static_cast<int>(analysis->jobs.size());
    MagicShow::analysisStatus(0, total, run->generation, MagicState::shared());
    // Without jobs jobEnded would never run, so `finished` has to be called here or the run would
    // stay busy for good.
    if (analysis->jobs.empty()) {
        analysis->finished({}, std::nullopt);
        return;
    }
    const std::size_t first = std::min<std::size_t>(3, analysis->jobs.size());
    for (std::size_t k = 0; k < first; ++k) startJob(analysis);
}

// The end of a run that cannot show its plan. A run whose project was edited meanwhile says so.
void failRun(const MagicRun& run, bool hasPlan, const QString& reply, bool editedMeanwhile = false) {
    // Busy and status are cleared before the completion is called, so a completion that asks for
    // another run is not turned away as busy.
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    state.setStatus(std::nullopt);
    if (MagicThinking* overlay = MagicThinking::current()) overlay->leave();
    if (run.completion && editedMeanwhile) {
        run.completion(QString::fromUtf8(editChangedMeanwhileText), false);
        return;
    }
    if (run.completion && !hasPlan) {
        run.completion(reply.isEmpty() ? QStringLiteral("Magic couldn't find anything to make a cut from.") : reply, false);
        return;
    }
    // Reached when no completion was given, or when there is a plan that could not be shown; the
    // beep is then the only answer.
    if (MagicRun::hooks().beep) MagicRun::hooks().beep();
}

// Shows the plan or commits it. The project must still be the one the plan was made from (`from`: its
// base before a new frame shape; the library may have grown), with no show playing and the canvas in its
// window; anything else fails the run, so that neither an edit made meanwhile is undone by the show nor a
// plan lands on a project it was not made for.
void showOrCommit(const std::shared_ptr<MagicRun>& run, const MagicPlan& plan, const QString& reply, const Project& from) {
    EditorModel* model = run->model.data();
    TimelineCanvas* canvas = model ? MagicShow::canvasFor(*model) : nullptr;
    // Asked before the other conditions, so that an edit made meanwhile gets its own sentence even
    // when the canvas is gone too.
    if (model && model->editedSince(from)) {
        failRun(*run, true, reply, true);
        return;
    }
    if (!model || !canvas || MagicShow::current()) {
        failRun(*run, true, reply);
        return;
    }
    MagicState& state = MagicState::shared();
    if (MagicShow::showWorkEnabled(*model)) {
        // The callback is set and the show made current before start(), so whatever start() sets
        // off already finds both. Busy is not cleared in this branch, unlike in the direct commit
        // below.
        auto* show = new MagicShow(*model, plan, canvas->window(), canvas, std::nullopt, std::nullopt,
                                   MagicRun::hooks().clock);
        if (run->completion) show->onFinish = [completion = run->completion, reply] { completion(reply, true); };
        MagicShow::setCurrent(show);
        state.setStatus(std::nullopt);
        show->start();
        return;
    }
    // Without show work the plan goes in at once. The completion comes last, when the project
    // holds the plan, the timeline fits and busy is cleared.
    model->commitMagicPlan(plan);
    model->zoomToFit();
    state.setBusy(false);
    state.setStatus(std::nullopt);
    if (run->completion) run->completion(reply, true);
}

// Decides how a finished plan reaches the editor: to failRun when it cannot be shown, straight to
// showOrCommit when no thinking overlay is up, or else through two timed steps that let the
// overlay finish. `from` is the project as it was when planned, needed at the end to notice edits.
void handOver(const std::shared_ptr<MagicRun>& run, std::optional<MagicPlan> plan, QString reply, Project from) {
    EditorModel* model = run->model.data();
    if (!plan || MagicShow::current() || !model || !MagicShow::canvasFor(*model)) {
        failRun(*run, plan.has_value(), reply);
        return;
    }
    if (!MagicThinking::current()) {
        if (stale(run->generation)) return;
        showOrCommit(run, *plan, reply, from);
        return;
    }
    MagicRun::Hooks& hooks = MagicRun::hooks();
    // Keeps the overlay up for at least 2.4 seconds from t0: if 1.0 second has passed the wait is
    // 1.4, if 3.0 have passed it is 0.
    const double untilMinimum = std::max(0.0, run->t0 + 2.4 - hooks.clock.now());
    hooks.after(untilMinimum, [run, plan = std::move(*plan), reply, from = std::move(from)] {
        // The run can be stopped or the editor closed during the wait, so both are checked again
        // before the model is used.
        if (stale(run->generation) || !run->model) return;
        MagicShow::framePlanOnTimeline(*run->model, plan);
        // Builds the finished project on a copy, applying each task's edit in order and in full
        // (1.0), so that the overlay can show its ghosts before anything in the editor changes.
        Project final = plan.base;
        for (const MagicTask& task : plan.tasks) task.edit.apply(final, 1.0);
        double wait = 0.8;
        if (MagicThinking* overlay = MagicThinking::current()) {
            overlay->showGhosts(final);
            // Waits for the ghosts plus 0.35 seconds, kept between 0.8 and 2.0: a ghost wait of
            // 0.2 becomes 0.8, 1.0 becomes 1.35 and 3.0 becomes 2.0.
            wait = std::clamp(overlay->ghostWait() + 0.35, 0.8, 2.0);
        }
        // The second wait needs its own stale check, as a stop may fall between the two. The
        // overlay is looked up anew rather than captured, since it may be gone by then.
        MagicRun::hooks().after(wait, [run, plan, reply, from] {
            if (stale(run->generation)) return;
            MagicState::shared().setStatus(std::nullopt);
            if (MagicThinking* overlay = MagicThinking::current()) overlay->handOver();
            showOrCommit(run, plan, reply, from);
        });
    });
}

// Turns the analyses into a plan and a reply: either a new cut (AutoPlanner decides, Choreographer
// makes the tasks) or an improvement of the timeline (LocalImprover does both). Both end in
// handOver, with or without a plan.
void finishMagicRun(const std::shared_ptr<MagicRun>& run, std::vector<MagicRun::Source> sources,
                    std::optional<MagicRun::MusicPair> musicPair) {
    if (stale(run->generation) || !run->model) return;
    EditorModel& model = *run->model;
    MagicState::shared().setStatus(std::nullopt);
    // A copy, not a reference: filtering, planning and the later check for edits must all refer to
    // the same state of the project.
    const Project project = model.project();
    // What left the project during the analyses is not planned with.
    std::erase_if(sources, [&](const MagicRun::Source& s) { return !assetByID(project, s.first.id); });
    if (musicPair && !assetByID(project, musicPair->first.id)) musicPair.reset();
    QString reply;
    QStringList notes;
    if (!run->recipe.cannotDo.empty()) notes << QString::fromStdString(run->recipe.cannotDo);
    std::optional<MagicPlan> plan;
    const LocalRecipe& recipe = run->recipe;
    if (!run->improve) {
        // No decision means no plan, and handOver then ends the run through failRun.
        const auto decision = AutoPlanner::plan(project, sources, musicPair, MagicRun::hooks().date(), recipe);
        if (decision) plan = Choreographer::plan(project, *decision);
        if (decision) {
            double total = 0;
            // Several shots may come from one clip, so distinct ids are counted: 7 shots out of 3
            // clips give 3 used.
            std::set<Uuid> usedIDs;
            for (const EditDecision::Shot& shot : decision->shots) {
                total += shot.duration;
                usedIDs.insert(shot.asset.id);
            }
            const std::size_t used = usedIDs.size();
            reply = MagicShow::cutSummary(*decision, recipe, total);
            notes << MagicRun::cutNotes(*decision, recipe, sources.size());
            if (launchedWith(model, "--magic-local"))
                writeError(format("MAGIC PLAN %zu shots from %zu of %zu clips, %.1fs, every=%s\n", decision->shots.size(),
                                  used, sources.size(), total, recipe.every ? "true" : "false"));
        }
        if (plan) {
            using Frame = LocalRecipe::Frame;
            // The frame asked for goes into the plan's base alone. `project` keeps its old shape
            // and is what handOver gets as `from`, so the new shape is not mistaken for an edit
            // made meanwhile.
            const auto shape = [&](std::int64_t w, std::int64_t h) {
                plan->base.width = w;
                plan->base.height = h;
                plan->base.settingsLocked = true;
            };
            if (recipe.frame == Frame::vertical) shape(1080, 1920);
            if (recipe.frame == Frame::horizontal) shape(1920, 1080);
            if (recipe.frame == Frame::square) shape(1080, 1080);
        }
        // The time logged runs from t0, so it includes the 0.7 seconds that start waits before the
        // analyses.
        if (decision && launchedWith(model, "--magic"))
            MagicShow::logPlan(*decision, musicPair ? std::optional<MusicAnalysis>(musicPair->second) : std::nullopt,
                               MagicRun::hooks().clock.now() - run->t0);
    } else {
        LocalImprover::Analyses analyses;
        for (const auto& [asset, analysis] : sources) analyses.emplace(asset.id, analysis);
        const auto outcome =
            LocalImprover::improve(project, analyses, musicPair ? std::optional<MusicAnalysis>(musicPair->second) : std::nullopt,
                                   recipe, run->musicToAdd);
        // An outcome without tasks counts as no plan, but its reply is kept: failRun then gives
        // that text to the completion, with ok false.
        if (outcome && !outcome->plan.tasks.empty()) plan = outcome->plan;
        reply = outcome ? MagicRun::improveReply(outcome->summary, outcome->focused, outcome->message)
                        : QStringLiteral("Your edit already looks good; nothing to change.");
        // A message from the improver stands alone as the reply, so its notes are added only when
        // there is none.
        if (outcome && !outcome->message)
            for (const std::string& note : outcome->notes) notes << QString::fromStdString(note);
        if (launchedWith(model, "--magic"))
            writeError("MAGIC IMPROVE " + (outcome ? outcome->summary : std::string("nothing to change")) + " (" +
                       std::to_string(outcome ? outcome->plan.tasks.size() : 0) + " edits) recipe: " + recipe.summary() +
                       "\n");
    }
    if (!notes.isEmpty())
        reply += QStringLiteral(" It couldn't do everything you asked: ") + notes.join(QStringLiteral("; ")) + QLatin1Char('.');
    // Passes the snapshot the plan was made from, not the model's project of the moment.
    handOver(run, std::move(plan), reply, project);
}

// Reads the number after "--magic-stop", in seconds: "--magic-stop 2.5" gives 2.5. None when the
// argument is missing, comes last or is followed by something that is not a number.
std::optional<double> stopDelay(const std::vector<std::string>& args) {
    const auto found = std::find(args.begin(), args.end(), "--magic-stop");
    if (found == args.end() || found + 1 == args.end()) return std::nullopt;
    bool ok = false;
    const double seconds = QString::fromStdString(*(found + 1)).toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

}  // namespace

// Lists where the cut differs from what was asked. `sources` is the number of clips offered to the
// planner, against which the distinct clips used are counted.
QStringList MagicRun::cutNotes(const EditDecision& decision, const LocalRecipe& recipe, std::size_t sources) {
    double total = 0;
    std::set<Uuid> used;
    for (const EditDecision::Shot& shot : decision.shots) {
        total += shot.duration;
        used.insert(shot.asset.id);
    }
    QStringList notes;
    // Falling short by up to a second is not mentioned: with 30 asked, 29.2 gives no note, while
    // 22.4 gives "about 22 seconds".
    if (recipe.seconds && *recipe.seconds - 1 > total)
        notes << QStringLiteral("your Media only had enough good footage for about %1 seconds")
                     .arg(static_cast<long long>(std::round(total)));
    if (recipe.every) {
        // The comparison also guards the unsigned subtraction: 6 sources with 4 used gives "2 of
        // your clips".
        if (used.size() < sources) notes << QStringLiteral("%1 of your clips were too short to use").arg(sources - used.size());
        // Half a second over is tolerated: with 20 asked, 20.4 passes silently and 23.6 is
        // reported as 24 seconds.
        if (recipe.seconds && total > *recipe.seconds + 0.5)
            notes << QString::fromStdString(format("fitting every clip in made it %.0f seconds", total));
    }
    return notes;
}

// One set of hooks for the whole program, made on first use and handed out by reference, so a
// change applies to each later call that looks them up.
MagicRun::Hooks& MagicRun::hooks() {
    static Hooks hooks = defaultHooks();
    return hooks;
}

void MagicRun::resetHooks() { hooks() = defaultHooks(); }

// A message is returned word for word. Otherwise a summary "trimmed two pauses" becomes "Trimmed
// two pauses." when focused, and "Improved your edit: trimmed two pauses." when not.
QString MagicRun::improveReply(const std::string& summary, bool focused, const std::optional<std::string>& message) {
    if (message) return QString::fromStdString(*message);
    QString text = QString::fromStdString(summary);
    if (focused) {
        // An empty summary has no first letter to raise, and indexing it would be out of range.
        if (!text.isEmpty()) text[0] = text[0].toUpper();
        return text + QLatin1Char('.');
    }
    return QStringLiteral("Improved your edit: ") + text + QLatin1Char('.');
}

// Both callers ask this only after finding no candidates. It answers when the recipe was limited
// to certain media, and gives none otherwise so that the caller picks another reason. With "Beach"
// and "Dog" while improving: "Beach, Dog aren't in your edit, so there was nothing to keep."
std::optional<QString> MagicRun::refusal(const LocalRecipe& recipe, bool improve) {
    if (recipe.keepOnly.empty() && recipe.takeOut.empty() && !recipe.onlyAsked) return std::nullopt;
    QStringList names;
    for (const std::string& name : recipe.mediaNames) names << QString::fromStdString(name);
    return names.join(QStringLiteral(", ")) + (names.size() == 1 ? QStringLiteral(" isn't") : QStringLiteral(" aren't")) +
           QStringLiteral(" in your ") + (improve ? QStringLiteral("edit") : QStringLiteral("Media")) +
           QStringLiteral(", so there was nothing to keep.");
}

// Picks what a run works with, without changing the project. whyNoRun and start both rely on it,
// so the reason given and the run itself follow the same rules.
MagicRun::Choice MagicRun::choose(EditorModel& model, const LocalRecipe& recipe) {
    Choice choice;
    const Project& project = model.project();
    const MediaStore& store = model.media();
    const auto pending = [&](const MediaAsset& asset) { return store.isOffline(asset); };
    std::set<Uuid> timelineMedia;
    // Only video and image clips count as footage; a timeline holding nothing but sound still
    // leads to a new cut.
    for (const Clip& clip : project.clips)
        if ((clip.kind == ClipKind::video || clip.kind == ClipKind::image) && clip.assetID) timelineMedia.insert(*clip.assetID);
    choice.improve = !timelineMedia.empty() && !recipe.wholeLibrary;
    for (const MediaAsset& asset : project.assets) {
        if (pending(asset)) {
            const bool picture = asset.kind == MediaKind::video || asset.kind == MediaKind::image;
            // Remembers offline footage only where it could have mattered: for an improvement that
            // is footage on the timeline, for a new cut any in the library. Offline sound is not
            // counted.
            choice.footagePending = choice.footagePending || (picture && (!choice.improve || timelineMedia.count(asset.id)));
            continue;
        }
        // A video of 0.9 seconds is left out and one of 1.0 is taken; a photo needs no length.
        const bool usable = (asset.kind == MediaKind::video && asset.contentLength() >= shortestFootage) || asset.kind == MediaKind::image;
        if (!usable) continue;
        if (choice.improve && !timelineMedia.count(asset.id)) continue;
        // An empty keepOnly means no restriction. An asset named in both sets is left out, because
        // takeOut is checked after it.
        if (!recipe.keepOnly.empty() && !recipe.keepOnly.count(asset.id)) continue;
        if (recipe.takeOut.count(asset.id)) continue;
        choice.candidates.push_back(asset);
    }
    std::vector<MediaAsset> onTimeline;
    for (const Clip& clip : project.clips) {
        // Clips with a linkID are passed over, so sound tied to another clip is not taken for
        // music.
        if (clip.kind != ClipKind::audio || clip.linkID || !clip.assetID) continue;
        const MediaAsset* asset = assetByID(project, *clip.assetID);
        // The 8 seconds are measured on the whole asset, not on the part the clip uses. The asset
        // must itself be audio, so the sound of a video does not qualify.
        if (asset && asset->kind == MediaKind::audio && asset->contentLength() >= 8.0) onTimeline.push_back(*asset);
    }
    const std::optional<MediaAsset> timelineMusic = longest(onTimeline);
    std::vector<MediaAsset> songs;
    for (const MediaAsset& asset : project.assets)
        if (asset.kind == MediaKind::audio && !pending(asset) && asset.contentLength() >= 8.0) songs.push_back(asset);
    const std::optional<MediaAsset> libraryMusic = longest(songs);
    // Only the longest timeline song is considered: if it is offline there is no music, even when
    // a shorter one is ready. The library list differs, as it drops offline songs before choosing.
    const auto timelineUnlessPending = [&]() -> std::optional<MediaAsset> {
        if (timelineMusic && !pending(*timelineMusic)) return timelineMusic;
        return std::nullopt;
    };
    using Music = LocalRecipe::Music;
    if (recipe.music == Music::off) {
        // Neither.
    } else if (!choice.improve) {
        choice.music = libraryMusic;
    } else if (recipe.music == Music::add && !timelineMusic) {
        // Set in both fields: `music` gets the song analysed with the clips, and `musicToAdd`
        // tells the improver which asset to bring in. A request to add music while the timeline
        // already has some falls to the branch below and uses that.
        choice.musicToAdd = libraryMusic;
        choice.music = libraryMusic;
    } else {
        choice.music = timelineUnlessPending();
    }
    return choice;
}

// The reason a run would not start, or none when it would. The checks mirror those of start, which
// returns silently on the first ones, so this is where their sentences come from.
std::optional<QString> MagicRun::whyNoRun(EditorModel& model, const LocalRecipe& recipe) {
    if (MagicShow::current() || MagicState::shared().busy()) return QStringLiteral("another edit is running. Try again in a moment.");
    if (!MagicShow::canvasFor(model)) return QStringLiteral("the timeline has to be open in Lumivane's window.");
    const Choice choice = choose(model, recipe);
    if (!choice.candidates.empty()) return std::nullopt;
    // Media named in the request come before offline footage as the reason, since the first is the
    // more specific answer.
    if (auto sentence = refusal(recipe, choice.improve)) return sentence;
    if (choice.footagePending) return QStringLiteral("Lumivane is still opening your media. Try again in a moment.");
    // Trying again never helps here: the footage itself is what is missing.
    if (choice.improve)
        return QStringLiteral("there's no footage on the timeline to work from. It works from videos at least 1 second "
                              "long and photos; sound and shorter videos can't be cut.");
    return QStringLiteral("there's no footage to cut from. A cut needs a video at least 1 second long or a photo in "
                          "the library; sound and shorter videos can't make one.");
}

// Sets up the run and returns at once; the work follows in timed steps on the hooks. The early
// returns for a running show, a busy state or a missing canvas do not call the completion.
void MagicRun::start(EditorModel& model, const LocalRecipe& recipe, Completion completion) {
    if (MagicShow::current()) return;
    MagicState& state = MagicState::shared();
    if (state.busy()) return;
    TimelineCanvas* canvas = MagicShow::canvasFor(model);
    if (!canvas) return;
    Choice choice = choose(model, recipe);
    if (choice.candidates.empty()) {
        const auto sentence = refusal(recipe, choice.improve);
        if (completion && sentence) {
            completion(*sentence, false);
        } else if (hooks().beep) {
            hooks().beep();
        }
        return;
    }
    // Set before the first delayed step, so a second start in the meantime returns at the busy
    // check.
    state.setBusy(true);
    state.setStatus(std::nullopt);
    // An overlay already up is reused. If none can be made the run still goes on, and handOver
    // then skips its waits.
    if (MagicThinking* overlay = MagicThinking::current()) {
        overlay->refreshLibraryTargets();
    } else if (MagicThinking* made = MagicThinking::begin(model, QStringLiteral("Local"),
                                                          QColor::fromRgbF(0.95f, 0.95f, 0.95f, 1.0f), hooks().clock)) {
        made->refreshLibraryTargets();
    }
    // Nothing keeps a list of runs: the closures waiting on timers and analyses hold this pointer,
    // and the run ends with the last of them. It copies the recipe because the caller's reference
    // need not last that long.
    auto run = std::make_shared<MagicRun>();
    run->generation = MagicShow::runGeneration();
    run->candidates = std::move(choice.candidates);
    for (const MediaAsset& asset : run->candidates) run->candidateIDs.insert(asset.id);
    run->music = std::move(choice.music);
    run->musicToAdd = std::move(choice.musicToAdd);
    run->recipe = recipe;
    run->improve = choice.improve;
    run->model = &model;
    run->completion = std::move(completion);
    run->clipsAtStart = model.project().clips.size();

    const auto& args = model.arguments();
    if (std::find(args.begin(), args.end(), "--magic-lock-test") != args.end()) {
        QPointer<QWidget> window = canvas->window();
        // At 1.2 seconds the analyses have begun and an overlay, if made, is normally still up,
        // given its minimum of 2.4. The window is held by QPointer, so a closed one arrives as
        // null and the check reports "no event".
        hooks().after(1.2, [window] { MagicShow::runMagicLockCheck(window.data()); });
    }
    if (const auto delay = stopDelay(args)) {
        const std::size_t clips = run->clipsAtStart;
        QPointer<EditorModel> editor = &model;
        // Captures the clip count rather than the run, so the check does not keep a run alive
        // after it is over.
        hooks().after(*delay, [clips, editor] {
            if (editor) MagicShow::runMagicStopCheck(clips, *editor, MagicState::shared());
        });
    }

    // Taken from the hooks' clock, the same one handOver reads, since the two times are
    // subtracted.
    run->t0 = hooks().clock.now();
    hooks().after(0.7, [run] {
        if (stale(run->generation)) return;
        if (MagicThinking* overlay = MagicThinking::current()) overlay->markAnalyzing(run->candidateIDs);
        analyzeRunMedia(run, [run](std::vector<Source> sources, std::optional<MusicPair> musicPair) {
            finishMagicRun(run, std::move(sources), std::move(musicPair));
        });
    });
}

// --- MagicShow's side: the entry, the texts and the scripted checks ------------------------------------

void MagicShow::startMagicRun(EditorModel& model, const LocalRecipe& recipe,
                              std::function<void(const QString& text, bool ok)> completion) {
    MagicRun::start(model, recipe, std::move(completion));
}

std::optional<QString> MagicShow::whyNoRun(EditorModel& model, const LocalRecipe& recipe) {
    return MagicRun::whyNoRun(model, recipe);
}

// Composes the reply for a new cut. A 12.4-second cut of 3 shots from "a" and "b", asked for as
// "beach" and with music, reads "Made a 12-second cut of the beach: 3 clips from a and b, cut to
// the beat."
QString MagicShow::cutSummary(const EditDecision& decision, const LocalRecipe& recipe, double length) {
    QStringList names;
    bool files = false;
    for (const EditDecision::Shot& shot : decision.shots) {
        const QString name = QString::fromStdString(shot.asset.name);
        // Compared by name, not by id, so two assets with the same name are mentioned once.
        if (!names.contains(name)) names << name;
        if (shot.asset.kind != MediaKind::video) files = true;
    }
    const qsizetype k = names.size();
    const QString asked = QString::fromStdString(recipe.asked);
    QString subject;
    if (!asked.isEmpty())
        subject = QStringLiteral(" of ") + (asked.startsWith(QStringLiteral("the ")) ? QString() : QStringLiteral("the ")) + asked;
    const QString clips = decision.shots.size() == 1 ? QStringLiteral("1 clip")
                                                     : QString::number(decision.shots.size()) + QStringLiteral(" clips");
    // Up to 3 names are written out, and 4 or 5 only when the request named a subject or media to
    // keep. Beyond that they are counted, as in "from 6 videos in your Media", or "files" as soon
    // as one is not a video.
    QString from;
    if (k == 1) {
        from = QStringLiteral(" from ") + names.front();
    } else if (k > 1 && (k < 4 || (k <= 5 && (!asked.isEmpty() || !recipe.keepOnly.empty())))) {
        from = QStringLiteral(" from ") + names.mid(0, k - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.back();
    } else if (k > 0) {
        from = QStringLiteral(" from ") + QString::number(k) + QLatin1Char(' ') +
               (files ? QStringLiteral("files") : QStringLiteral("videos")) + QStringLiteral(" in your Media");
    }
    return QString::fromStdString(format("Made a %.0f-second cut", length)) + subject + QStringLiteral(": ") + clips + from +
           (decision.music ? QStringLiteral(", cut to the beat") : QString()) + QLatin1Char('.');
}

// Ignores reports from an older generation, so late analyses of a stopped run cannot overwrite the
// status of a newer one.
void MagicShow::analysisStatus(int done, int total, int generation, MagicState& state) {
    if (generation != runGeneration()) return;
    if (done < total) {
        state.setStatus(QStringLiteral("Analyzing %1 of %2").arg(done).arg(total));
    } else {
        state.setStatus(std::nullopt);
    }
}

// Gathers the lines first and writes them in one call, which keeps the block together. The music
// line needs both a decision that uses music and its analysis.
void MagicShow::logPlan(const EditDecision& decision, const std::optional<MusicAnalysis>& music, double seconds) {
    double total = 0;
    for (const EditDecision::Shot& shot : decision.shots) total += shot.duration;
    std::string text = format("MAGIC PLAN %.2fs analysis, %d shots, %.2fs long, title \"%s\"", seconds,
                              static_cast<int>(decision.shots.size()), total, decision.title.c_str());
    if (!decision.title.empty()) text += decision.titleAtEnd ? " at the end" : " at the start";
    text += '\n';
    if (decision.music && music)
        text += format("MAGIC MUSIC %.1f bpm, %d beats, bar phase %d, starts %.2fs\n", music->bpm,
                       static_cast<int>(music->beats.size()), static_cast<int>(music->barPhase), decision.music->source);
    for (const EditDecision::Shot& shot : decision.shots)
        text += format("MAGIC SHOT %s %.2f+%.2f score %.2f exp %+.1f%s\n", shot.asset.name.c_str(), shot.source,
                       shot.duration, shot.score, shot.exposure, shot.dissolve ? " dissolve" : "");
    writeError(text);
}

namespace {

// What the person gets for an event: the verdict of the locks engaged now (the thinking overlay lets
// Space pass, a show holds it), and the overlay's rule when none is.
MagicLock::Verdict lockCheckVerdict(const MagicLock::Event& event, const QWidget* window) {
    // Engaged locks come first because a show and the overlay differ on Space; the fallback
    // applies the overlay's rule, with Space allowed.
    if (const std::optional<MagicLock::Verdict> engaged = MagicLockFilter::verdict(event)) return *engaged;
    return magicLockVerdict(event, window, true);
}

}  // namespace

// Judges ten made-up events and reports the verdicts. Nothing is sent to the window, so a "stop"
// here stops nothing. Without a window each entry reads "no event".
std::string MagicShow::runMagicLockCheck(const QWidget* window) {
    using Kind = MagicLock::Event::Kind;
    struct Item {
        const char* label;
        std::optional<MagicLock::Event> event;
    };
    std::vector<Item> items;
    const auto press = [&](const char* label, QPointF at) {
        std::optional<MagicLock::Event> e;
        if (window) e = MagicLock::Event{Kind::leftPress, window, at, 0, {}, false};
        items.push_back({label, e});
    };
    const auto key = [&](const char* label, int code, Qt::KeyboardModifiers modifiers) {
        std::optional<MagicLock::Event> e;
        if (window) e = MagicLock::Event{Kind::key, window, {}, code, modifiers, false};
        items.push_back({label, e});
    };
    const double W = window ? window->width() : 0, H = window ? window->height() : 0;
    // Without the anchor this is an empty rectangle at the origin, so the press meant for the
    // button lands at (0, 0) and is judged as one in the title strip.
    const QRectF B = [] {
        const auto frame = MagicAnchors::frame(QStringLiteral("magicButton"));
        return frame ? QRectF(*frame) : QRectF();
    }();
    // The window's points, from its top left.
    press("click timeline", {W * 0.5, H - 120});
    press("click viewer", {W * 0.5, H * 0.5});
    press("click Magic button", B.center());
    press("click Export", {B.right() + 40, B.center().y()});
    press("click title strip", {300, 15});
    key("space", Qt::Key_Space, Qt::NoModifier);
    key("delete", Qt::Key_Backspace, Qt::NoModifier);
    // Qt reports the Command key as ControlModifier on macOS, hence the "cmd" labels.
    key("cmd-z", Qt::Key_Z, Qt::ControlModifier);
    key("cmd-q", Qt::Key_Q, Qt::ControlModifier);
    key("esc", Qt::Key_Escape, Qt::NoModifier);
    // By the lock's rules, with the overlay up and the button right of x = 300, expect stop for
    // the Magic button and esc, pass for the title strip, space and cmd-q, and blocked for the
    // rest. During a show space is blocked as well.
    std::string line = "MAGIC LOCK ";
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k) line += ", ";
        line += std::string(items[k].label) + ": " +
                (items[k].event ? MagicLock::name(lockCheckVerdict(*items[k].event, window)) : "no event");
    }
    line += '\n';
    writeError(line);
    return line;
}

// Stops the work and reports a second later what is left. The label is taken before stop(),
// because afterwards current() may no longer tell whether a show was playing.
void MagicShow::runMagicStopCheck(std::size_t clipsAtStart, EditorModel& model, MagicState& state) {
    const QString label = current() ? QStringLiteral("mid-edit") : QStringLiteral("while working it out");
    stop();
    QPointer<EditorModel> editor = &model;
    QPointer<MagicState> magic = &state;
    // The editor or the state may be destroyed within the second; then no report is written.
    MagicRun::hooks().after(1.0, [label, clipsAtStart, editor, magic] {
        if (editor && magic) reportMagicStopCheck(label, clipsAtStart, *editor, *magic);
    });
}

std::string MagicShow::reportMagicStopCheck(const QString& label, std::size_t clipsAtStart, EditorModel& model,
                                            MagicState& state) {
    // A stop that left the clip count alone reads, for example, "MAGIC STOP TEST mid-edit: clips
    // 12 before, 12 after, show gone, busy false".
    const std::string line = "MAGIC STOP TEST " + label.toStdString() + ": clips " + std::to_string(clipsAtStart) +
                             " before, " + std::to_string(model.project().clips.size()) + " after, show " +
                             (current() ? "still running" : "gone") + ", busy " + (state.busy() ? "true" : "false") + "\n";
    writeError(line);
    return line;
}

}  // namespace lumivane

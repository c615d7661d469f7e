/*
 * Plans a whole improvement of a timeline and returns it as an outcome with a replayable plan, a
 * summary and notes. It picks the main picture track, decides which shots stay, works out lengths
 * and positions, and then queues edits for shots, overlays, music, looks, exposure, effects and
 * levels. The project itself is not changed here: the passes read its original state and append to
 * one edit list, whose order matters because later edits build on earlier ones. A narrow request,
 * one that picks certain media, skips the broad clean-up. Levelling comes last, measured on the
 * project with the other edits applied.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "assistant/LocalImprover.h"
#include "assistant/LocalTracks.h"
#include "assistant/MovableClips.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {

std::string counted(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

std::string lengthChange(double from, double to) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1fs to %.1fs", from, to);
    return text;
}

bool onVideoTrack(const Project& project, const Clip& clip) {
    return std::any_of(project.videoTracks.begin(), project.videoTracks.end(),
                       [&](const Track& t) { return t.id == clip.trackID; });
}

// Used for the early answers, where the edit list is final. The full pass builds its own schedule
// instead, because it has to read the edited project before it can finish.
LocalImprover::Outcome outcome(const Project& project, const std::vector<MagicEdit>& edits, std::string summary,
                               std::vector<std::string> notes, bool focused,
                               std::optional<std::string> message = std::nullopt) {
    return {MagicPlan::schedule(project, edits), std::move(summary), std::move(notes), focused, std::move(message)};
}

const std::string noLook = "none";

// Look edits for the clips whose grade lacks the named look.
void lookEdits(const std::vector<Clip>& clips, const std::string& look, std::vector<MagicEdit>& edits,
               std::size_t* count) {
    // Clips that already carry the look get no edit, so the count reports real changes. A null
    // count means the caller doesn't need the number.
    for (const Clip& c : clips) {
        if (!LocalImprover::isPicture(c.kind)) continue;
        if (c.grade && c.grade->look == look) continue;
        edits.push_back(MagicEdit::look(c.id, look));
        if (count) ++*count;
    }
}

}  // namespace

// An empty result means there was nothing to do or nowhere to do it, and replyLine turns it into
// the standard reply. An outcome with a message but no edits explains why a particular request
// changed nothing.
std::optional<LocalImprover::Outcome> LocalImprover::improve(const Project& project, const Analyses& analyses,
                                                            const std::optional<MusicAnalysis>& music,
                                                            const LocalRecipe& recipe,
                                                            const std::optional<MediaAsset>& song,
                                                            const std::function<Uuid()>& newID) {
    const bool hasLook = recipe.look && *recipe.look != noLook;

    // Levelling, perhaps with a look, and nothing else.
    if (recipe.levelsOnly()) {
        std::vector<MagicEdit> edits = levelEdits(project, recipe);
        // Noted before look edits join the list. Afterwards a non-empty list would no longer prove
        // that a gain changed, and the summary could claim that zero clips were levelled.
        const bool levelled = !edits.empty();
        if (hasLook) {
            std::vector<Clip> clips(project.clips.begin(), project.clips.end());
            lookEdits(clips, *recipe.look, edits, nullptr);
        }
        if (recipe.levelGains.empty())
            return outcome(project, {}, "", {}, true, "There's no audio on the timeline to level.");
        if (edits.empty()) return outcome(project, {}, "", {}, true, "Your audio clips are already at the same level.");
        std::vector<std::string> phrases;
        if (levelled) phrases.push_back(levelSummary(edits, recipe));
        if (hasLook) phrases.push_back("one look (" + *recipe.look + ")");
        return outcome(project, edits, joined(phrases, ", "), {}, true);
    }

    // The main picture track and its shots.
    const Track* main = nullptr;
    // The first track with picture media is the main one. If it is locked the pass gives up below,
    // and does not move on to the next track.
    for (const Track& t : project.videoTracks)
        if (hasPictureMedia(t.id, project)) {
            main = &t;
            break;
        }
    if (!main || isTrackLocked(project, main->id)) return std::nullopt;
    const Uuid mainID = main->id;
    std::vector<Clip> row;
    for (const Clip& c : project.clips)
        if (isMainTrackPicture(c, mainID)) row.push_back(c);
    std::stable_sort(row.begin(), row.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    if (row.empty()) return std::nullopt;
    const auto scorer = shotScorer(row, analyses);

    // A speed request is answered entirely by its own path, so none of the steps below apply to
    // it.
    if (recipe.speed) return speedRoad(project, row, recipe);

    const bool narrow = recipe.picksMedia();
    const double fps = usableFps(project.fps);
    // Differences under half a frame count as no change, about 0.02 s at 25 fps. Without this,
    // rounding alone would fill the plan with edits that do nothing visible.
    const double tol = halfFrame(fps);
    auto frame = [&](double t) { return frameAligned(t, fps); };
    const double firstStart = row.front().start;
    double oldEnd = 0;
    // Measured before any shot leaves, because the summary reports the old length next to the new
    // one. The furthest end is used, since the last shot to start need not be the last to end.
    for (const Clip& c : row) oldEnd = std::max(oldEnd, c.end());

    // Which shots stay.
    std::vector<Clip> removed;
    if (!recipe.keepOnly.empty()) {
        auto out = keepOnlyMedia(row, recipe);
        removed.insert(removed.end(), out.begin(), out.end());
    }
    if (!recipe.takeOut.empty()) {
        auto out = takeOutMedia(row, recipe);
        removed.insert(removed.end(), out.begin(), out.end());
    }
    // Taken here, while the list holds just the shots removed by media choice. The summary
    // subtracts this and the repeats from the final size: 7 removed, 2 by media and 1 repeat
    // leaves 4 reported as weak.
    const std::size_t mediaCount = removed.size();
    std::size_t repeats = 0;
    if (!narrow) repeats = dropRepeats(project, row, removed, analyses, scorer);
    // The row is counted after repeats have gone, so a short edit of four shots or fewer keeps its
    // weak ones.
    if (!narrow && row.size() >= 5) dropWeakShots(project, row, removed, analyses, scorer);
    // The layout below takes row order as playing order, so the order by start is restored after
    // the removal passes.
    std::stable_sort(row.begin(), row.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });

    // Lengths for the pace and for the asked length.
    std::vector<std::string> notices;
    Lengths planned;
    for (const Clip& shot : row) planned.emplace(shot.id, paceLength(shot, recipe, narrow));
    bool lengthening = false;
    // May take out further shots as well as change the planned lengths, since it is given both
    // lists. The layout has to wait until it has run.
    if (recipe.seconds) lengthening = fitLength(project, row, removed, planned, recipe, narrow, analyses, scorer, notices);

    // Which music the edit keeps, and a song when one is asked for and there is none.
    std::optional<Clip> currentMusic;
    {
        std::vector<Clip> musicClips;
        for (const Clip& c : project.clips)
            if (isMusicClip(c, project)) musicClips.push_back(c);
        currentMusic = longestClip(musicClips);
    }
    // musicToFit is the music the cut follows, old or new, while added is set just for a new song.
    // When music is to go off both stay empty, so no cut is timed to music that is leaving.
    std::optional<Clip> musicToFit, added;
    if (recipe.music == LocalRecipe::Music::unchanged) {
        musicToFit = currentMusic;
    } else if (recipe.music == LocalRecipe::Music::add) {
        if (currentMusic) musicToFit = currentMusic;
        else if (song && music) musicToFit = added = songClip(*song, *music, firstStart, newID());
        else notices.push_back("there's no music in your Media to add");
    }

    // Lay the shots out, on the beat when there is music to cut to.
    std::vector<double> lengths, positions{firstStart};
    // A request that only picks media keeps the existing cut lengths, even with music present,
    // unless it also asks for a length or a pace or brings in a new song.
    const bool keepCuts = narrow && !recipe.seconds && recipe.pace == LocalRecipe::Pace::unchanged && !added;
    const bool onTheBeat = !keepCuts && musicToFit && music && music->beats.size() >= 9;
    if (onTheBeat) {
        beatWalk(project, row, planned, recipe, narrow, lengthening, *musicToFit, *music, firstStart, lengths,
                 positions);
    } else {
        // Each length is rounded to a frame before it is added, so every start follows from the
        // rounded lengths before it and no gap builds up between shots.
        for (const Clip& shot : row) {
            const double length = frame(plannedLength(shot, planned, recipe, narrow));
            lengths.push_back(length);
            positions.push_back(positions.back() + length);
        }
    }
    const double newEnd = positions.back();
    if (removed.empty() && row.empty()) oldEnd = newEnd;

    std::vector<MagicEdit> edits;

    // Frame shape.
    if (recipe.frame != LocalRecipe::Frame::unchanged) {
        const auto [width, height] = frameSize(recipe.frame);
        if (project.width != width || project.height != height) {
            std::string label = capitalised(std::string(frameName(recipe.frame)));
            // The sizes are copied into the lambda by name because C++17 does not allow structured
            // bindings to be captured directly. The edit also runs later, when these locals are
            // gone.
            edits.push_back(MagicEdit::change(label, [width = width, height = height](Project& p) {
                setFrameSize(p, width, height);
            }));
        }
    }

    // The shots that leave.
    const MovableClips movable(project);
    for (const Clip& shot : removed) edits.push_back(MagicEdit::remove(movable.movableWith(shot.id), false));

    // Re-laying the kept shots.
    std::size_t relaid = 0;
    // When shots grow, all of them come off first and are placed again afterwards, so a longer
    // shot doesn't run into a neighbour that has yet to move. Otherwise trims and moves in place
    // are enough.
    if (lengthening) {
        std::vector<UuidSet> takenOff;
        for (const Clip& shot : row) {
            const UuidSet ids = movable.unlockedWithLinked(shot.id);
            // takenOff runs parallel to row, so entry i holds the ids removed for shot i. The
            // second loop relies on that.
            takenOff.push_back(ids);
            edits.push_back(MagicEdit::remove(movable.inClipOrder(ids), false));
        }
        // Where each id and each link lies in the clip list, so that a shot's partners are found without
        // a pass over every clip per shot.
        std::unordered_map<Uuid, std::vector<std::size_t>> atID, atLink;
        for (std::size_t p = 0; p < project.clips.size(); ++p) {
            const Clip& c = project.clips[p];
            atID[c.id].push_back(p);
            if (c.linkID) atLink[*c.linkID].push_back(p);
        }
        std::vector<std::size_t> partners;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const Clip& shot = row[i];
            const double sourceStart = lengthenedSource(project, shot, lengths[i], analyses, scorer);
            partners.clear();
            const auto addFrom = [&](const std::unordered_map<Uuid, std::vector<std::size_t>>& at, const Uuid& key) {
                const auto found = at.find(key);
                if (found != at.end()) partners.insert(partners.end(), found->second.begin(), found->second.end());
            };
            addFrom(atID, shot.id);
            if (shot.linkID) addFrom(atLink, *shot.linkID);
            // A linked shot is found both by its id and by its link, so its index turns up twice.
            // Without this step it would be placed twice; sorting also restores the clip list's
            // order.
            std::sort(partners.begin(), partners.end());
            partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
            std::vector<Clip> clips;
            // Only the clips taken off come back, in list order: a partner on a locked track never left.
            for (const std::size_t p : partners) {
                const Clip& c = project.clips[p];
                if (isLinkedPartner(c, shot) && takenOff[i].count(c.id))
                    clips.push_back(relayShot(c, positions[i], lengths[i], sourceStart, fps));
            }
            edits.push_back(MagicEdit::place(clips, shot.assetID));
            ++relaid;
        }
    } else {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const Clip& shot = row[i];
            const std::vector<Uuid> ids = movable.movableWith(shot.id);
            const double length = lengths[i];
            // Head follows where the shot begins once its start has been trimmed. The tail and the
            // move are both worked out from it, so the order head, tail, move must stay.
            double head = shot.start;
            if (shot.kind == ClipKind::video && length < shot.duration - tol) {
                const double best = bestWindow(project, shot, analyses, scorer, length).first;
                // Converts the best source time into timeline time. With a start of 10, source
                // start 4, speed 2 and best 8, the new head is (8 - 4) / 2 + 10 = 12. A length of
                // 3 then puts the tail at 15. The 0.01 floor prevents division by zero.
                const double newHead = frame((best - shot.sourceStart) / std::max(0.01, shot.speed) + shot.start);
                if (std::abs(newHead - shot.start) > tol) edits.push_back(MagicEdit::trimHead(ids, shot.start, newHead));
                head = newHead;
            }
            const double newTail = frame(length + head);
            if (std::abs(newTail - shot.end()) > tol) {
                edits.push_back(MagicEdit::trimTail(ids, shot.end(), newTail));
                ++relaid;
            }
            const double target = frame(positions[i]);
            if (std::abs(target - head) > tol) edits.push_back(MagicEdit::move(ids, head, target));
        }
    }

    // Clearing the rest and doubled titles.
    UuidSet cleared;
    // Clears the other unlocked video tracks, apart from media the request keeps. Audio is not
    // touched here; the current music is dealt with further down.
    if (recipe.clearRest) {
        for (const Clip& c : project.clips) {
            if (c.trackID == mainID || !onVideoTrack(project, c) || isTrackLocked(project, c.trackID)) continue;
            if (c.assetID && recipe.keepOnly.count(*c.assetID)) continue;
            // Remembers which clips already have a removal queued, so the pass over the other
            // video tracks doesn't trim or remove them again.
            cleared.insert(c.id);
            edits.push_back(MagicEdit::remove({c.id}, false));
        }
    }
    std::size_t doubled = 0;
    if (!narrow) doubled = dropDoubledTitles(project, cleared, edits);

    // Other video tracks past the new end.
    for (const Clip& c : project.clips) {
        if (c.trackID == mainID || !onVideoTrack(project, c) || isTrackLocked(project, c.trackID) || cleared.count(c.id))
            continue;
        // An overlay that would show for 0.2 s or less is removed, not trimmed to a flash. With an
        // end at 20, one starting at 19.9 goes, and one running from 15 to 22 is cut at 20.
        if (c.start >= newEnd - 0.2) edits.push_back(MagicEdit::remove({c.id}, false));
        else if (c.end() > newEnd) edits.push_back(MagicEdit::trimTail({c.id}, c.end(), newEnd));
    }

    // Music, and the shots' own sound under it.
    bool musicKept = recipe.music != LocalRecipe::Music::off;
    if (currentMusic) {
        const bool off = recipe.music == LocalRecipe::Music::off;
        // This flag is separate from the id set of the same name above, which it hides inside this
        // block. Clearing the rest takes the music too, unless its file is to be kept or music was
        // asked for.
        const bool cleared = recipe.music != LocalRecipe::Music::add && recipe.clearRest &&
                             !(currentMusic->assetID && recipe.keepOnly.count(*currentMusic->assetID));
        if (off || cleared) {
            if (!isTrackLocked(project, currentMusic->trackID))
                edits.push_back(MagicEdit::remove({currentMusic->id}, false));
            musicKept = false;
        }
    }
    // The shots' sound: audio clips sharing a link with a shot (as isLinkedSound, with the links gathered once).
    std::vector<Clip> shotSound;
    {
        UuidSet rowLinks;
        for (const Clip& shot : row)
            if (shot.linkID) rowLinks.insert(*shot.linkID);
        for (const Clip& c : project.clips)
            if (c.kind == ClipKind::audio && c.linkID && rowLinks.count(*c.linkID)) shotSound.push_back(c);
    }
    // What happened to the sound, for a report that would otherwise say nothing.
    std::size_t ducked = 0;
    bool musicTrimmed = false;
    bool musicFaded = false;
    auto duck = [&] {
        // Sound at -10 dB or lower is quiet enough to leave: a clip at -6 drops to -16, while one
        // at -12 stays where it is.
        for (const Clip& c : shotSound)
            if (c.gainDB > -10) {
                edits.push_back(MagicEdit::gain(c.id, c.gainDB, -16));
                ++ducked;
            }
    };
    if (added) {
        // The end is passed before the start. If no track is free for the whole length, a new one
        // is added before the song is placed on it.
        std::optional<Uuid> track = firstFreeAudioTrack(project.audioTracks, project, newEnd, firstStart);
        if (!track) {
            const Uuid id = newID();
            edits.push_back(addTrackEdit(TrackKind::audio, id));
            track = id;
        }
        added->trackID = *track;
        // The song never plays past the end of its file.
        const double available = std::floor((song->endSecond - added->sourceStart) * fps + 1e-9) / fps;
        added->duration = std::max(0.0, std::min(frame(newEnd - firstStart), available));
        edits.push_back(MagicEdit::place({*added}, song->id));
        edits.push_back(MagicEdit::fadeOut(added->id, std::min(2.0, added->duration * 0.15)));
        duck();
    } else if (musicToFit && musicKept && !isTrackLocked(project, musicToFit->trackID)) {
        const Clip& m = *musicToFit;
        musicTrimmed = m.end() > newEnd + 0.001;
        if (musicTrimmed) edits.push_back(MagicEdit::trimTail({m.id}, m.end(), newEnd));
        musicFaded = m.fadeOut < 1.5;
        // The fade is 15% of the part that still plays, held between 0.5 and 2 s: 10 s of music
        // fades over 1.5 s, and 20 s over 2 s.
        if (musicFaded)
            edits.push_back(
                MagicEdit::fadeOut(m.id, std::min(2.0, std::max(0.5, (std::min(m.end(), newEnd) - m.start) * 0.15))));
        duck();
    } else if (!narrow && !shotSound.empty()) {
        const Clip* earliest = &shotSound.front();
        for (const Clip& c : shotSound)
            if (c.start < earliest->start) earliest = &c;
        if (earliest->fadeIn < 0.2) edits.push_back(MagicEdit::fadeIn(earliest->id, 0.3));
        const Clip latest = *latestClip(shotSound);
        if (latest.fadeOut < 0.3) edits.push_back(MagicEdit::fadeOut(latest.id, 0.6));
    }

    // Looks and exposure.
    std::optional<std::string> lookUsed = recipe.look;
    // A broad improvement with no look named spreads the one most used in the kept shots. A narrow
    // one leaves looks alone unless asked.
    if (!lookUsed && !narrow)
        if (auto common = mostCommonLook(looksInUse(row))) lookUsed = common->first;
    std::size_t lookCount = 0;
    for (const Clip& shot : row) {
        if (lookUsed && *lookUsed == noLook) {
            if (shot.grade && shot.grade->look) {
                // The id is copied because the edit can run after this row has gone; a reference
                // to the shot would then dangle.
                const Uuid id = shot.id;
                edits.push_back(MagicEdit::change(id, "No look", [id](Project& p) { removeLook(p, id); }));
                ++lookCount;
            }
        } else if (lookUsed) {
            lookEdits({shot}, *lookUsed, edits, &lookCount);
        }
        // An exposure already set to anything but zero is kept.
        if (!narrow && (!shot.grade || shot.grade->exposure == 0)) {
            const std::vector<double> lumas = AutoPlanner::sampleLumas(samplesInRange(project, shot, analyses));
            if (lumas.empty()) continue;
            double mean = 0;
            for (double l : lumas) mean += l;
            mean /= static_cast<double>(lumas.size());
            // Moves halfway, in stops, towards a mean of 0.45. A mean of 0.3 gives log2(1.5) * 0.5
            // = 0.29, rounded to 0.3; a mean of 0.2 gives 0.58, held at 0.5. At 0.4 the result is
            // 0.1, too small to be worth an edit.
            double v = std::log2(0.45 / std::max(0.05, mean)) * 0.5;
            v = std::min(0.5, std::max(-0.5, v));
            v = roundHalfAway(v * 10) / 10;
            if (std::abs(v) >= 0.2) edits.push_back(MagicEdit::grade(shot.id, MagicGradeKey::exposure, v));
        }
    }

    // Sound effects.
    bool strongNotice = false;
    const std::size_t effects = addSoundEffects(project, EffectsContext{row, positions, currentMusic, added}, analyses,
                                                recipe, newID, edits, notices, strongNotice);

    // Levelling runs on the result of everything else, which the plan's schedule replays anyway.
    MagicSchedule schedule(project, edits);
    const std::vector<MagicEdit> levels = levelEdits(schedule.applied(), recipe);
    // The level edits go into both the schedule, which becomes the plan, and the plain list, which
    // decides below whether anything changed at all.
    schedule.add(levels);
    edits.insert(edits.end(), levels.begin(), levels.end());

    if (recipe.soundEffects && !strongNotice && effects == 0 && notices.empty() && narrow)
        notices.push_back("every cut already has a sound effect, so there was nowhere new to put one");

    // Notices without edits become the reply itself, so the user learns why nothing happened.
    if (edits.empty()) {
        if (notices.empty()) return std::nullopt;
        std::vector<std::string> shown;
        for (const std::string& n : notices) shown.push_back(capitalised(n));
        return outcome(project, {}, "", notices, true, joined(shown, ". ") + ".");
    }

    std::vector<std::string> phrases;
    if (!narrow || recipe.seconds) phrases.push_back(lengthChange(oldEnd - firstStart, newEnd - firstStart));
    if (effects >= 1) phrases.push_back("added " + counted(effects, "sound effect") + " on the cuts");
    const std::string names = joined(recipe.mediaNames, ", ");
    if (!recipe.keepOnly.empty()) phrases.push_back("kept only " + names + " (" + counted(mediaCount, "shot") + " out)");
    if (!recipe.takeOut.empty()) phrases.push_back("took out " + names + " (" + counted(mediaCount, "shot") + ")");
    if (recipe.clearRest) phrases.push_back("cleared everything else off the timeline");
    if (repeats >= 1) phrases.push_back(counted(repeats, "repeat") + " out");
    if (doubled >= 1 && !recipe.clearRest) phrases.push_back(counted(doubled, "doubled title") + " out");
    // What is left after media choices and repeats counts as weak, including shots taken out to
    // reach an asked length.
    const std::size_t weak = removed.size() - mediaCount - repeats;
    if (weak >= 1) phrases.push_back(counted(weak, "weak shot") + " out");
    if (relaid >= 1) phrases.push_back(counted(relaid, "shot") + (lengthening ? " lengthened" : " trimmed"));
    if (added) phrases.push_back("music added");
    else if (recipe.music == LocalRecipe::Music::off && currentMusic) phrases.push_back("music out");
    if (onTheBeat && musicKept) phrases.push_back("cut to the beat");
    // A count of one or more means a look was set, so reading lookUsed here never meets an empty
    // value.
    if (lookCount >= 1) phrases.push_back(*lookUsed == noLook ? "looks off" : "one look (" + *lookUsed + ")");
    if (recipe.frame != LocalRecipe::Frame::unchanged) phrases.push_back(std::string(frameName(recipe.frame)));
    if (!levels.empty()) phrases.push_back(levelSummary(levels, recipe));
    if (phrases.empty()) {
        // A narrow request whose edits only touched the sound under the music says so, rather than
        // nothing: "Music faded out, the shots' sound lowered under it."
        if (musicTrimmed || musicFaded)
            phrases.push_back(std::string("music ") + (musicTrimmed && musicFaded ? "trimmed to the end and faded out"
                                                       : musicTrimmed           ? "trimmed to the end"
                                                                                : "faded out"));
        if (ducked >= 1)
            phrases.push_back(std::string("the shots' sound lowered under ") + (phrases.empty() ? "the music" : "it"));
    }
    std::string summary = joined(phrases, ", ");
    // Edits such as moves, exposure or removed overlays add no phrase of their own, so a plan made
    // up of those gets this general message.
    if (summary.empty())
        return Outcome{std::move(schedule).plan(), "", std::move(notices), narrow, "Improved your edit."};
    return Outcome{std::move(schedule).plan(), std::move(summary), std::move(notices), narrow, std::nullopt};
}

}  // namespace lumivane

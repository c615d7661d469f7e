/*
 * Turns the project, the clip selection and the caption state into the value the inspector is
 * drawn from. make first sorts the selected clips into lists, then takes one of three branches:
 * clips, captions or the whole project. In the clip branch the order counts: primaryClip and
 * linkGroups are set before the symbol and title that read them, and addClipSections needs the
 * finished lists. No state is kept between calls.
 */
#include "inspector/InspectorPlan.h"

#include <algorithm>
#include <cmath>

#include "model/Transitions.h"

namespace lumivane {

namespace {

// Walks the project's clips instead of trusting the ids, so a selection holding only ids of
// deleted clips counts as empty, as it does in make.
bool anySelected(const Project& project, const UuidSet& selection) {
    if (selection.empty()) return false;
    for (const Clip& c : project.clips)
        if (selection.count(c.id)) return true;
    return false;
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Needs linkGroups and primaryClip set beforehand: with one group the optional is read unchecked.
std::string headerSymbol(const InspectorPlan& plan) {
    if (plan.linkGroups > 1) return "square.stack";
    switch (plan.primaryClip->kind) {
        case ClipKind::video: return "film";
        case ClipKind::audio: return "waveform";
        case ClipKind::image: return "photo";
        case ClipKind::solid: return "square.fill";
        case ClipKind::text: return "textformat";
    }
    return "film";
}

std::string clipTitle(const Project& project, const Clip& clip) {
    switch (clip.kind) {
        case ClipKind::solid: return "Solid";
        case ClipKind::text: {
            // A text of "Big", a line break and "News" becomes "Big News", which fits the header's
            // single line.
            std::string title = oneLine(clip.text.string);
            return title.empty() ? "Text" : title;
        }
        default: {
            const MediaAsset* a = asset(project, clip.assetID);
            return a ? a->name : "Missing";
        }
    }
}

void addClipSections(const Project& project, InspectorPlan& plan) {
    using Kind = InspectorPlan::Kind;
    auto add = [&](Kind kind, std::string title, bool collapsed) {
        plan.sections.push_back({kind, std::move(title), collapsed});
    };
    if (plan.selectedClips.size() == 1) {
        const ClipKind kind = plan.selectedClips.front().kind;
        if (kind == ClipKind::text) add(Kind::text, "Text", false);
        else if (kind == ClipKind::solid) add(Kind::solid, "Solid", false);
    }
    if (!plan.retimableClips.empty() || !plan.audioClips.empty()) add(Kind::playback, "Playback", false);
    // transformClips wins: a title selected beside a video adds no rows of its own here. The text
    // variant needs the title to be the one visual clip, though audio clips may be selected with
    // it.
    if (!plan.transformClips.empty()) add(Kind::transform, "Transform", true);
    else if (plan.visualClips.size() == 1 && plan.visualClips.front().kind == ClipKind::text)
        add(Kind::textTransform, "Transform", true);
    // Audio clips don't count here, so a video picked with its sound can still get transitions.
    if (plan.visualClips.size() == 1) {
        const Clip& only = plan.visualClips.front();
        if (clipBefore(project, only) || clipAfter(project, only)) add(Kind::transitions, "Transitions", true);
    }
    const bool pictures = !plan.visualClips.empty();
    const bool sounds = !plan.audioClips.empty();
    if (pictures) add(Kind::pictureFade, sounds ? "Video fade" : "Fade", true);
    if (sounds) add(Kind::soundFade, pictures ? "Audio fade" : "Fade", true);
    if (pictures) add(Kind::grade, "Grade", true);
}

}  // namespace

// Must agree with make on when the caption branch is taken, since the caller passes real blocks on
// this answer; a no where make shows captions would leave captionBlock empty.
bool InspectorPlan::wantsCaptions(const Project& project, const UuidSet& selection,
                                  const std::set<std::string>& captionSelection, bool captionsFocused) {
    return project.captions.has_value() && (captionsFocused || !captionSelection.empty()) &&
           !anySelected(project, selection);
}

InspectorPlan InspectorPlan::make(const Project& project, const UuidSet& selection,
                                  const std::set<std::string>& captionSelection, bool captionsFocused,
                                  const std::vector<CaptionBlock>& blocks) {
    InspectorPlan plan;
    if (!selection.empty()) {
        for (const Clip& c : project.clips) {
            if (!selection.count(c.id)) continue;
            plan.selectedClips.push_back(c);
            plan.selectedIDs.insert(c.id);
            if (c.kind == ClipKind::audio) plan.audioClips.push_back(c);
            else plan.visualClips.push_back(c);
            if (c.isRetimable()) plan.retimableClips.push_back(c);
            if (c.isTransformable()) plan.transformClips.push_back(c);
        }
    }
    plan.showsCaptions = project.captions.has_value() && (captionsFocused || !captionSelection.empty());

    if (!plan.selectedClips.empty()) {
        plan.primaryClip = plan.visualClips.empty() ? plan.selectedClips.front() : plan.visualClips.front();
        // A clip without a link is a group of its own. A video linked with its audio gives one
        // group and the video's name; add a loose clip and there are two groups, titled "3 clips",
        // as the title counts clips, not groups.
        UuidSet groups;
        for (const Clip& c : plan.selectedClips) groups.insert(c.linkID.value_or(c.id));
        plan.linkGroups = groups.size();
        plan.solidIcon = std::all_of(plan.selectedClips.begin(), plan.selectedClips.end(),
                                     [](const Clip& c) { return c.kind == ClipKind::solid; });
        plan.symbol = plan.solidIcon ? "solid" : headerSymbol(plan);
        plan.title = plan.linkGroups > 1 ? std::to_string(plan.selectedClips.size()) + " clips"
                                         : clipTitle(project, *plan.primaryClip);
        if (!plan.retimableClips.empty()) {
            const Clip& first = plan.retimableClips.front();
            plan.speedChanged = std::abs(first.speed - 1) > 0.001;
            plan.ramped = first.ramp.has_value();
        }
        if (!plan.audioClips.empty()) plan.gainChanged = std::abs(plan.audioClips.front().gainDB) > 0.001;
        addClipSections(project, plan);
    } else if (plan.showsCaptions) {
        plan.symbol = "captions.bubble";
        const std::size_t picked = captionSelection.size();
        plan.title = picked == 0 ? "Captions" : picked == 1 ? "Caption" : std::to_string(picked) + " captions";
        std::size_t matches = 0;
        if (!captionSelection.empty())
            for (const CaptionBlock& block : blocks)
                if (captionSelection.count(block.key())) {
                    if (++matches == 1) plan.captionBlock = block;
                }
        // One match keeps its block; none or several leave it empty. With two picked keys of which
        // one is stale, the title says "2 captions" and the Caption section still shows the one
        // match.
        if (matches != 1) plan.captionBlock.reset();
        if (plan.captionBlock) plan.sections.push_back({Kind::caption, "Caption", false});
        plan.sections.push_back({Kind::style, "Style", false});
    } else {
        plan.symbol = "rectangle.on.rectangle";
        plan.title = "Sequence";
        plan.sections.push_back({Kind::frame, "Frame", false});
        plan.sections.push_back({Kind::frameRate, "Frame rate", false});
    }
    return plan;
}

std::vector<std::string> InspectorPlan::sectionTitles() const {
    std::vector<std::string> titles;
    for (const Section& s : sections) titles.push_back(s.title);
    return titles;
}

// The pointer leads into this plan's own sections, so it must not be kept once they change or the
// plan is replaced.
const InspectorPlan::Section* InspectorPlan::section(Kind kind) const {
    for (const Section& s : sections)
        if (s.kind == kind) return &s;
    return nullptr;
}

}  // namespace lumivane

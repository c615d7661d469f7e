#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// What the inspector shows for a state of the editor, as a plain value: the header's icon and title,
// the sections in order, and the clip lists the sections are built from. Made afresh on every change
// of the project, the clip selection, the caption selection or the caption lane's focus, by linear
// passes over the selection, the clips and the assets.
//
// Selection rules:
//   - selected clips: the project's clips whose id is selected, in project order (stale ids count for
//     nothing, so a selection of only stale ids is no selection);
//   - with clips selected, the clip sections: "Text" or "Solid" (exactly one text or solid clip),
//     "Playback" (a retimable or audio clip), "Transform" (for the video, image and solid clips, else
//     for a lone text clip), "Transitions" (exactly one non-audio clip, with a clip right before or
//     after it on its track), the picture fade ("Video fade"
//     beside sound, else "Fade"), the sound fade ("Audio fade" beside pictures, else "Fade"), "Grade";
//   - else, with a caption track and the caption lane focused or caption blocks picked, "Caption" (when
//     exactly one picked key matches a block) and "Style";
//   - else the project's "Frame" and "Frame rate".
// Header: all-solid selections show the solid glyph; otherwise a symbol by what is selected. The title
// names the one item (the asset's name, "Missing" without one; "Solid"; a title's text on one line, or
// "Text"), counts clips ("2 clips") or captions ("Captions", "Caption", "3 captions"), or is "Sequence".
struct InspectorPlan {
    enum class Kind {
        caption, style, frame, frameRate, text, solid, playback, transform, textTransform, transitions,
        pictureFade, soundFade, grade
    };
    struct Section {
        Kind kind;
        std::string title;
        bool collapsedByDefault = false;

        friend bool operator==(const Section&, const Section&) = default;
    };

    // The header: `solidIcon` draws the solid glyph; otherwise `symbol` names the Glyph symbol.
    bool solidIcon = false;
    std::string symbol;
    std::string title;
    std::vector<Section> sections;

    std::vector<Clip> selectedClips;  // project order
    std::vector<Clip> visualClips;    // not audio
    std::vector<Clip> audioClips;
    std::vector<Clip> retimableClips;
    std::vector<Clip> transformClips;  // video, image and solid
    std::optional<Clip> primaryClip;   // the first non-audio selected clip, else the first
    UuidSet selectedIDs;               // the ids of selectedClips
    std::size_t linkGroups = 0;
    bool showsCaptions = false;
    std::optional<CaptionBlock> captionBlock;  // the one picked block, when exactly one key matches

    // Playback's marks: the first retimable clip's speed off 1 by more than 0.001, its ramp, the first
    // audio clip's gain off 0 by more than 0.001.
    bool speedChanged = false;
    bool ramped = false;
    bool gainChanged = false;
    bool playbackMarked() const { return speedChanged || ramped || gainChanged; }

    static InspectorPlan make(const Project& project, const UuidSet& selection,
                              const std::set<std::string>& captionSelection, bool captionsFocused,
                              const std::vector<CaptionBlock>& blocks);
    // Whether the caption sections would show (and so need the caption blocks).
    static bool wantsCaptions(const Project& project, const UuidSet& selection,
                              const std::set<std::string>& captionSelection, bool captionsFocused);

    std::vector<std::string> sectionTitles() const;
    const Section* section(Kind kind) const;
};

}  // namespace lumivane

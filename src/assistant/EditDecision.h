#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/MediaAsset.h"

namespace lumivane {

// The automatic first cut as a decision, not yet an edit: the shots in playing order, the music under
// them, a title and a look. The choreographer turns it into tasks for the show. Times are seconds in
// the media's own time. A plain value: copied, compared field by field. Any thread.
struct EditDecision {
    struct Shot {
        MediaAsset asset;     // the library item the shot comes from
        double source = 0;    // where the shot starts in the media
        double duration = 0;
        double exposure = 0;  // −0.5…0.5 in tenths: positive over footage darker than mid-grey
        double gainDB = 0;    // the shot's own sound: 0, or −16 under music when the media has sound
        bool dissolve = false;  // begins with a dissolve from the shot before; never the first shot
        double score = 0;       // the window score of the stretch when it was chosen

        friend bool operator==(const Shot&, const Shot&) = default;
    };

    struct Music {
        MediaAsset asset;
        double source = 0;    // one of the music's beat times
        double duration = 0;  // the cut's length plus a tail of at most 1.2 s
        double fadeOut = 0;   // the tail plus 0.6

        friend bool operator==(const Music&, const Music&) = default;
    };

    std::vector<Shot> shots;     // never empty in a decision the planner returns
    std::optional<Music> music;  // none without music, or when the music has no beat times
    std::string title;           // "" = no title
    std::string look;            // "" = no look
    std::optional<double> bpm;   // present exactly when music is
    bool titleAtEnd = false;

    friend bool operator==(const EditDecision&, const EditDecision&) = default;
};

}  // namespace lumivane

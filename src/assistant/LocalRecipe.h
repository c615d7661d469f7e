#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/Uuid.h"

namespace lumivane {

// What one typed request asks of the on-computer assistant ("Local"), in settings: made from the model's
// answer and checked against the request's own words, completed by the rule readers, read by the
// planners. A plain value: copied, compared field by field, never shared. Any thread.
struct LocalRecipe {
    // Calm or fast cutting. The names are the texts the model answers with.
    enum class Pace { unchanged, calm, fast };
    // Add a song from the library, take music off, or leave it.
    enum class Music { unchanged, off, add };
    // The frame shape.
    enum class Frame { unchanged, vertical, horizontal, square };

    std::optional<double> seconds;           // wanted length of the video; none = not said
    Pace pace = Pace::unchanged;
    std::optional<std::string> look;          // one look for every shot; "none" = looks off; none = unchanged
    Music music = Music::unchanged;
    Frame frame = Frame::unchanged;
    std::string cannotDo;                     // what was asked that these settings can't do; "" = nothing
    std::set<Uuid> keepOnly;                  // media to keep, everything else goes
    std::set<Uuid> takeOut;                   // media to take out
    std::vector<std::string> mediaNames;      // library names of the media behind keepOnly/takeOut, library order
    bool clearRest = false;                   // with keepOnly: clear everything else off the timeline too
    std::map<Uuid, std::vector<double>> moments;  // per media id: source seconds (ascending, distinct) its tags show
    std::vector<Uuid> shown;                  // media whose scene tags match the request, best first
    std::string asked;                        // the request's phrase for what should be shown; "" = none
    bool wholeLibrary = false;                // use the whole library / make a new cut
    std::optional<int> shots;                 // number of shots asked for, 2…200
    bool every = false;                       // use every clip of the library
    bool onlyAsked = false;                   // do only what was asked (no improve word)
    std::optional<double> speed;              // speed factor for every clip; 1 = normal
    bool soundEffects = false;                // add sound effects at strong moments
    bool askedJudgement = false;              // asks for an opinion or a conditional change
    std::optional<std::string> title;         // none = no title asked; "" = a title whose text we choose
    bool titleAtEnd = false;                  // the title goes at the end
    bool levelAudio = false;                  // bring the audio clips to the same level
    std::map<Uuid, double> levelGains;        // per clip id: the gain in dB levelling sets
    std::vector<std::string> levelSilent;     // names of the audio clips without sound, distinct and sorted

    // One shared all-unchanged recipe, equal to LocalRecipe{}: made once, never changed.
    static const LocalRecipe& unchanged();

    // A short text for the run's log lines ("42s, fast, no look, only a, b"); "" when nothing is set.
    std::string summary() const;
    // Asks for nothing the edit run could do: no length, pace, look, music, frame, media choice, speed,
    // sound effects, levelling, title, whole library or shot count.
    bool asksNothing() const;
    // Levelling and nothing else but perhaps a look (the levelling road applies the look too).
    bool levelsOnly() const;
    // A focused edit: keeps or takes out media, or does only what was asked.
    bool picksMedia() const;

    friend bool operator==(const LocalRecipe&, const LocalRecipe&) = default;
};

// The names of the cases, which are also the texts the model answers with; reading any other text gives
// none (callers then keep `unchanged`).
std::string_view paceName(LocalRecipe::Pace pace);
std::string_view musicName(LocalRecipe::Music music);
std::string_view frameName(LocalRecipe::Frame frame);
std::optional<LocalRecipe::Pace> paceNamed(std::string_view text);
std::optional<LocalRecipe::Music> musicNamed(std::string_view text);
std::optional<LocalRecipe::Frame> frameNamed(std::string_view text);

}  // namespace lumivane

/*
 * Provides two independent aids for matching words with scene labels: a fixed table from a label
 * to related everyday words, and a cutter that reduces an English word to a rough stem. The table
 * is built once and then only read, while the cutter keeps no state. Neither calls the other, and
 * the table's words are stored unstemmed, so a comparison by stem has to stem both sides. Both
 * work on lower-case text and change no case themselves.
 */
#include "analysis/SceneSynonyms.h"

#include "analysis/TextUnits.h"

namespace lumivane {

namespace {

// Keys are lower case with spaces, as in "water body", and must match a label exactly to be found.
// A row works in one direction and one step: "structure" gives "building" but not the "house"
// listed under "building", and "puppy" finds nothing although "dog" lists it. A word that should
// be reached from several labels is therefore repeated in each row, as "vehicle" is.
std::map<std::string, std::vector<std::string>, std::less<>> makeSceneSynonyms() {
    // A key entered twice compiles without error but leaves just one of its rows in the map, so
    // extend the existing row instead.
    return {
        {"portal", {"door", "doorway", "entrance", "gate"}},
        {"conveyance", {"vehicle", "transport"}},
        {"people", {"person", "man", "woman", "guy", "girl", "friends", "crowd"}},
        {"adult", {"person", "man", "woman", "guy", "girl"}},
        {"child", {"kid", "kids", "boy", "girl", "baby"}},
        {"structure", {"building", "architecture"}},
        {"housing", {"house", "home", "building"}},
        {"building", {"house"}},
        {"sky", {"clouds"}},
        {"water body", {"water", "lake", "sea", "ocean"}},
        {"swimming pool", {"pool", "swim"}},
        {"automobile", {"car", "vehicle"}},
        {"vehicle", {"car"}},
        {"aircraft", {"plane", "airplane", "helicopter", "vehicle"}},
        {"rotorcraft", {"helicopter", "vehicle"}},
        {"foliage", {"plants", "leaves", "trees"}},
        {"plant", {"plants", "greenery"}},
        {"food", {"meal", "eating", "dinner", "lunch", "breakfast"}},
        {"drink", {"drinks", "cocktail", "bar"}},
        {"nightclub", {"club", "party"}},
        {"concert", {"gig", "show", "music", "festival"}},
        {"selfie", {"vlog", "talking"}},
        {"sunset sunrise", {"sunset", "sunrise", "golden hour"}},
        {"snow", {"winter"}},
        {"beach", {"sand", "ocean", "sea"}},
        {"dog", {"puppy"}},
        {"cat", {"kitten"}},
        {"rollercoaster", {"ride", "roller", "coaster", "theme park", "amusement"}},
        {"carousel", {"ride", "merry"}},
        {"ferris wheel", {"ride"}},
        {"amusement park", {"ride", "theme", "fair", "funfair", "carnival", "amusement"}},
        {"fairground", {"ride", "fair", "funfair", "carnival"}},
        {"go kart", {"ride", "karting", "racing", "vehicle"}},
        {"trampoline", {"jumping", "bounce"}},
        {"celebration", {"party", "birthday", "celebrate", "festival"}},
        {"cake", {"birthday", "dessert"}},
        {"fireworks", {"celebration", "festival"}},
        {"wedding", {"marriage", "ceremony"}},
        {"bride", {"wedding"}},
        {"graduation", {"ceremony"}},
        {"crowd", {"audience", "festival"}},
        {"dancing", {"dance", "dancer", "party"}},
        {"breakdancing", {"dance", "dancing"}},
        {"ballet dancer", {"dance", "dancing"}},
        {"karaoke", {"singing", "sing"}},
        {"microphone", {"singing", "speech", "podcast"}},
        {"musical instrument", {"music", "band"}},
        {"guitar", {"music", "band"}},
        {"piano", {"music"}},
        {"drum", {"music", "band"}},
        {"sport", {"sports", "game", "match"}},
        {"soccer", {"football", "sports", "game"}},
        {"football", {"sports", "game"}},
        {"basketball", {"sports", "game"}},
        {"tennis", {"sports"}},
        {"golf", {"sports"}},
        {"stadium", {"arena", "game", "match"}},
        {"skateboarding", {"skate", "skating", "skateboard"}},
        {"cycling", {"bike", "biking", "bicycle", "riding"}},
        {"bicycle", {"bike", "vehicle"}},
        {"motorcycle", {"motorbike", "bike", "riding", "vehicle"}},
        {"hiking", {"hike", "trail", "walk"}},
        {"mountain", {"hills"}},
        {"forest", {"woods", "trees"}},
        {"park", {"outdoors"}},
        {"cityscape", {"city", "skyline", "downtown", "urban"}},
        {"skyscraper", {"city", "tower", "downtown"}},
        {"street", {"city", "road"}},
        {"night sky", {"stars"}},
        {"waterfall", {"falls"}},
        {"ocean", {"sea", "water"}},
        {"lake", {"water"}},
        {"river", {"water", "stream"}},
        {"surfing", {"surf", "waves"}},
        {"diving", {"scuba", "underwater"}},
        {"snorkeling", {"snorkel", "underwater"}},
        {"swimming", {"swim"}},
        {"skiing", {"ski", "winter"}},
        {"snowboarding", {"snowboard", "snow", "winter"}},
        {"jetski", {"jet", "water", "vehicle"}},
        {"boat", {"boating", "sailing", "vehicle"}},
        {"sailboat", {"sailing", "boat", "vehicle"}},
        {"yacht", {"boat", "sailing", "vehicle"}},
        {"cruise ship", {"cruise", "boat", "vehicle"}},
        {"kayak", {"kayaking", "paddling", "vehicle"}},
        {"canoe", {"paddling", "boat", "vehicle"}},
        {"camping", {"camp", "tent", "outdoors"}},
        {"tent", {"camping"}},
        {"fire", {"campfire", "bonfire"}},
        {"airplane", {"plane", "flight", "flying", "vehicle"}},
        {"airport", {"flight", "travel"}},
        {"train", {"railway", "travel", "vehicle"}},
        {"restaurant", {"dinner", "eating", "dining"}},
        {"coffee", {"cafe"}},
        {"cocktail", {"drinks", "bar"}},
        {"wine", {"drinks"}},
        {"beer", {"drinks", "bar"}},
        {"museum", {"gallery", "art"}},
        {"painting", {"art"}},
        {"monument", {"landmark", "sightseeing"}},
        {"statue", {"landmark", "sculpture"}},
        {"castle", {"landmark"}},
        {"ruins", {"landmark", "history"}},
        {"zoo", {"animals"}},
        {"aquarium", {"fish", "animals"}},
        {"horse", {"riding"}},
        {"baby", {"newborn", "infant"}},
        {"teen", {"teenager"}},
        {"yoga", {"workout", "exercise", "stretching"}},
        {"screenshot", {"screen", "recording"}},
        {"laptop", {"computer", "screen"}},
        {"playground", {"kids"}},
        {"garden", {"flowers", "plants"}},
        {"car", {"vehicle"}},
        {"laughter", {"laughing", "laugh", "funny"}},
        {"smiles", {"smiling", "smile", "happy"}},
        {"smile", {"smiling", "happy"}},
        {"excitement", {"excited", "happy"}},
        {"fun", {"happy", "funny"}},
        {"bus", {"vehicle"}},
        {"truck", {"vehicle"}},
        {"semi truck", {"vehicle"}},
        {"police car", {"vehicle"}},
        {"formula one car", {"vehicle"}},
        {"helicopter", {"vehicle"}},
    };
}

bool endsWith(std::string_view word, std::string_view ending) {
    // The size test must come first: for a word shorter than the ending the subtraction would wrap
    // around and substr would throw.
    return word.size() >= ending.size() && word.substr(word.size() - ending.size()) == ending;
}

}  // namespace

// The reference stays valid until the program's static objects are destroyed. The map is const, so
// look labels up with find, not with operator[]; std::less<> lets find take a string_view without
// building a string.
const std::map<std::string, std::vector<std::string>, std::less<>>& sceneSynonyms() {
    // Built on the first call; the language makes that initialisation happen once even when
    // several threads arrive together.
    static const auto table = makeSceneSynonyms();
    return table;
}

// Brings the forms of a word to one key, which need not be a real word: "dance", "dances",
// "dancing", "dancer" and "dancers" all give "danc". Capital endings are not recognised, and an
// empty word comes back empty.
std::string stemSearchWord(std::string_view word) {
    std::string stem(word);
    // Order matters: "ers" has to be tried before "s", or "dancers" would lose only its last
    // letter and no longer meet "dancing".
    for (std::string_view ending : {"ing", "ter", "ers", "er", "ed", "es", "s"}) {
        // More than 3 characters must remain, so "riding" stays whole rather than becoming "rid".
        // An ending that fails this lets the shorter ones have their turn: "boxers" cannot lose
        // "ers" but does lose "s", giving "boxer".
        if (endsWith(stem, ending) && stem.size() > ending.size() + 3 &&
            characterCount(std::string_view(stem).substr(0, stem.size() - ending.size())) > 3) {
            stem.resize(stem.size() - ending.size());
            // One ending at most is cut: "weathering" gives "weather", and without the break it
            // would go on to "weath".
            break;
        }
    }
    // Drops a final e so that "smile" meets "smiling" at "smil"; words under 5 characters, such as
    // "cake", keep theirs. The size test also keeps back() from being called on an empty string.
    if (stem.size() >= 5 && stem.back() == 'e' && characterCount(stem) >= 5) stem.pop_back();
    return stem;
}

}  // namespace lumivane

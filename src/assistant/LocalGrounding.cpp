/*
 * Filters a recipe down to what the request's wording supports. Fixed word lists are looked up in
 * the lower-cased request, and a setting without a matching word goes back to unchanged or empty.
 * Settings that survive record their list as covered; the cannotDo text is then split into items,
 * and an item stays only if the request mentions it and no covered list does. The settings must
 * therefore be judged before cannotDo is read.
 */
#include "assistant/LocalGrounding.h"

#include <QRegularExpression>

#include <algorithm>
#include <span>
#include <vector>

#include "assistant/LocalWords.h"

namespace lumivane {

namespace {

using L = QLatin1StringView;
using localwords::anyContained;
using Words = std::span<const L>;

// Entries may be word beginnings: "energ" serves both "energy" and "energetic".
constexpr L paceWords[] = {L("pace"), L("pacing"), L("calm"), L("slow"), L("relax"), L("chill"), L("gentle"),
                           L("fast"), L("quick"), L("punch"), L("snappy"), L("energ"), L("rhythm"), L("tempo")};
constexpr L lookWords[] = {L("look"), L("grade"), L("colour"), L("color"), L("film"), L("warm"), L("cool"),
                           L("mono"), L("black and white"), L("b&w"), L("bw"), L("vintage"), L("fade"),
                           L("pastel"), L("teal"), L("orange"), L("golden"), L("night"), L("bleach"), L("filter"),
                           L("tone"), L("cinematic"), L("moody"), L("natural"), L("lut")};
constexpr L musicWords[] = {L("music"), L("song"), L("soundtrack"), L("track"), L("tune"), L("audio"), L("beat")};
constexpr L frameWords[] = {L("vertical"), L("portrait"), L("tiktok"), L("tik tok"), L("reel"), L("shorts"),
                            L("story"), L("stories"), L("phone"), L("horizontal"), L("landscape"),
                            L("widescreen"), L("youtube"), L("square"), L("instagram"), L("9:16"), L("16:9"),
                            L("1:1")};
// The space in "no " keeps "now" from counting as a negation.
constexpr L negationWords[] = {L("no "), L("without"), L("remove"), L("off"), L("mute"), L("silent"), L("drop"),
                               L("take out")};
constexpr L lengthWords[] = {L("long"), L("length"), L("duration")};
// Used only to tell whether a cannotDo item is covered by a kept length; whether the request
// states a length is decided by statesDuration.
constexpr L durationWords[] = {L("second"), L("sec"), L("minute"), L("min"), L("long"), L("short"), L("length"),
                               L("s ")};

bool statesDuration(const QString& lower) {
    static const QRegularExpression duration = [] {
        // The \b stops a unit letter from matching the start of a longer word: "30s" and "1.5
        // minutes" count, "30 shots" does not. "1:30" matches through the second alternative.
        QRegularExpression compiled(
            QStringLiteral(R"(\d+(\.\d+)?\s*(s|sec|secs|second|seconds|m|min|mins|minute|minutes)\b|\d+:\d\d)"),
            QRegularExpression::UseUnicodePropertiesOption);
        compiled.optimize();
        return compiled;
    }();
    if (duration.match(lower).hasMatch()) return true;
    // Without a unit, a length word plus a digit anywhere is enough, as in "make it 45 long".
    return anyContained(lengthWords, lower) &&
           std::any_of(lower.begin(), lower.end(), [](QChar c) { return c.isDigit(); });
}

// Whether an item of cannotDo is about the request: one of its words of 4 or more letters begins (with
// its first five letters) some word of 4 or more letters of the request. Such a beginning stands in the
// request where no letter comes just before it.
bool isAbout(const QString& item, const QString& lowerRequest) {
    for (const QString& word : localwords::characterRuns(localwords::lowered(item), localwords::Run::letters)) {
        if (word.size() < 4) continue;
        const QStringView start = QStringView(word).left(5);
        // Searching resumes one character on after a hit inside a word: "captions" gives "capti",
        // which is passed over in "recaption" but accepted in a later "caption".
        for (qsizetype at = lowerRequest.indexOf(start); at >= 0; at = lowerRequest.indexOf(start, at + 1))
            if (at == 0 || !lowerRequest[at - 1].isLetter()) return true;
    }
    return false;
}

}  // namespace

LocalRecipe groundRecipe(LocalRecipe recipe, const QString& request) {
    const QString lower = localwords::lowered(request);
    const bool durationStated = statesDuration(lower);
    // Only kept settings are listed. With pace unchanged, "slow motion" stays in cannotDo although
    // "slow" is a pace word.
    std::vector<Words> covered;

    if (recipe.pace != LocalRecipe::Pace::unchanged) {
        if (anyContained(paceWords, lower)) covered.push_back(paceWords);
        else recipe.pace = LocalRecipe::Pace::unchanged;
    }
    if (recipe.look) {
        if (anyContained(lookWords, lower)) covered.push_back(lookWords);
        else recipe.look.reset();
    }
    // For "make the music louder", music off is dropped for want of a negation, and musicWords
    // stays uncovered, so an item "louder music" is still reported.
    if (recipe.music != LocalRecipe::Music::unchanged) {
        const bool musicWord = anyContained(musicWords, lower);
        if (!musicWord || (recipe.music == LocalRecipe::Music::off && !anyContained(negationWords, lower)))
            recipe.music = LocalRecipe::Music::unchanged;
        else covered.push_back(musicWords);
    }
    if (recipe.frame != LocalRecipe::Frame::unchanged) {
        if (anyContained(frameWords, lower)) covered.push_back(frameWords);
        else recipe.frame = LocalRecipe::Frame::unchanged;
    }
    if (recipe.seconds) {
        if (durationStated) covered.push_back(durationWords);
        else recipe.seconds.reset();
    }

    QStringList kept;
    const QString cannotDo = QString::fromStdString(recipe.cannotDo);
    for (const QString& part : cannotDo.split(u','))
        for (const QString& piece : part.split(QStringLiteral(" and "))) {
            const QString item = piece.trimmed();
            // An empty cannotDo splits into one empty piece, skipped here. Items without a word of
            // 4 letters, such as "fps", go too.
            if (item.isEmpty() || !isAbout(item, lower)) continue;
            const QString lowerItem = localwords::lowered(item);
            if (std::any_of(covered.begin(), covered.end(), [&](Words words) { return anyContained(words, lowerItem); }))
                continue;
            kept.push_back(item);
        }
    recipe.cannotDo = kept.join(QStringLiteral(", ")).toStdString();
    return recipe;
}

}  // namespace lumivane

/*
 * Decides which media files a typed request names and turns that into the media choice of a
 * recipe. The request is lower-cased and split into words once, then each file is tried by its
 * whole name and after that by a run of digits in it. The named files next go to
 * resolveMediaAction, which weighs the model's action against the request's words, the mentions
 * and whether pictures exist, and writes the result into the recipe. The matching helpers expect
 * text that is already lower-cased. No state is kept between calls.
 */
#include "assistant/LocalMedia.h"

#include <algorithm>
#include <string_view>

#include "analysis/TextUnits.h"
#include "assistant/LocalWords.h"

namespace lumivane::localmedia {

namespace {

using L = QLatin1StringView;
using localwords::anyContained;

// The code point that ends just before `at` or starts at it, surrogate pairs read whole.
char32_t codePointBefore(QStringView text, qsizetype at) {
    // Needs `at` to be 1 or more; standingAt tests for 0 before it calls this.
    const QChar last = text[at - 1];
    if (last.isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[at - 2], last);
    return last.unicode();
}
char32_t codePointAt(QStringView text, qsizetype at) {
    // Needs `at` to lie inside the text; standingAt tests for the end before it calls this.
    const QChar first = text[at];
    if (first.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[at + 1]);
    return first.unicode();
}

// Where a name first stands alone, no letter or digit touching it: (?<![\p{L}\p{N}])name(?![\p{L}\p{N}]).
std::optional<qsizetype> standingAt(QStringView text, QStringView name) {
    // A plain search: Qt's own hashes the whole text for every name, many times slower for short names.
    const std::u16string_view haystack(text.utf16(), static_cast<std::size_t>(text.size()));
    const std::u16string_view needle(name.utf16(), static_cast<std::size_t>(name.size()));
    // A hit inside a longer word is passed over and the search goes on one unit later. For "beach"
    // in "beaches beach" the hit at 0 has an "e" after it, so the answer is 8.
    for (std::size_t found = haystack.find(needle); found != std::u16string_view::npos;
         found = haystack.find(needle, found + 1)) {
        const auto at = static_cast<qsizetype>(found);
        const qsizetype end = at + name.size();
        const bool freeBefore = at == 0 || !QChar::isLetterOrNumber(codePointBefore(text, at));
        const bool freeAfter = end == text.size() || !QChar::isLetterOrNumber(codePointAt(text, end));
        if (freeBefore && freeAfter) return at;
    }
    return std::nullopt;
}

// Where a word first stands as one of the text's `nameWords`: no letter, digit, "_" or "-" beside it.
std::optional<qsizetype> nameWordAt(QStringView text, QStringView word) {
    // Stricter than standingAt, because "_" and "-" also join: "1234" is not found in "img_1234",
    // which may well name another file.
    const auto joins = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-'; };
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        if ((at == 0 || !joins(text[at - 1])) && (end == text.size() || !joins(text[end]))) return at;
    }
    return std::nullopt;
}

// Such a name can turn up in a request as an ordinary word. "my beach" is plain, "day_1" is not.
bool isPlainName(const QString& name) {
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetter() || c == u' '; });
}

}  // namespace

std::optional<qsizetype> namedAt(const MediaAsset& file, const QString& lowerRequest,
                                 const QSet<QString>& requestWords) {
    const QString base = localwords::lowered(QString::fromStdString(file.name));
    // Shorter names are not looked for whole, since one or two characters would turn up in many
    // requests by chance.
    if (characterCount(file.name) >= 3)
        if (const std::optional<qsizetype> at = standingAt(lowerRequest, base)) return at;
    qsizetype start = 0;
    // Runs one step past the last character so that a run of digits ending the name is closed too.
    // For "img_1234", `start` is 4 after the "_", and at 8 the run of 4 digits is taken.
    for (qsizetype at = 0; at <= base.size(); ++at) {
        if (at < base.size() && base[at].isDigit()) continue;
        if (at - start >= 3) {
            const QString digits = base.mid(start, at - start);
            // The digits must be a whole word of the request: "1234" is not named by "12345". The
            // first run that is such a word decides, and later runs are not tried.
            if (requestWords.contains(digits)) return nameWordAt(lowerRequest, digits);
        }
        start = at + 1;
    }
    return std::nullopt;
}

bool isNamedInRequest(const MediaAsset& file, const QString& lowerRequest, const QSet<QString>& requestWords) {
    return namedAt(file, lowerRequest, requestWords).has_value();
}

std::vector<MediaAsset> mediaNamedInRequest(const QString& request, const std::vector<MediaAsset>& media) {
    // Lower-cased and split here once, so that a long media list does not repeat the work for each
    // file.
    const QString lower = localwords::lowered(request);
    const QStringList words = localwords::nameWords(lower);
    const QSet<QString> wordSet(words.begin(), words.end());
    std::vector<MediaAsset> named;
    for (const MediaAsset& file : media)
        if (isNamedInRequest(file, lower, wordSet)) named.push_back(file);
    return named;
}

void resolveMediaAction(LocalRecipe& recipe, const std::vector<MediaAsset>& named, std::string_view modelAction,
                        const QString& request, const std::set<Uuid>& mentionedMedia, bool hasPictures) {
    if (named.empty()) return;
    const QString lower = localwords::lowered(request);
    const bool saysOnly = anyContained({L("only"), L("just "), L("nothing else"), L("nothing but"), L("except"),
                                        L("solely"), L("keep "), L("use the "), L("using the ")},
                                       lower);
    const bool saysRemove = anyContained({L("remove"), L("take out"), L("without"), L("delete"), L("drop"),
                                          L("get rid"), L("cut out"), L("no more"), L("lose ")},
                                         lower);
    // One named file without a mention makes this false, and so does an empty set of mentions.
    const bool allMentioned = !mentionedMedia.empty() && std::all_of(named.begin(), named.end(), [&](const MediaAsset& file) {
        return mentionedMedia.contains(file.id);
    });
    const bool plainNames = std::all_of(named.begin(), named.end(), [](const MediaAsset& file) {
        return isPlainName(QString::fromStdString(file.name));
    });
    // With plain names alone and nothing else pointing at files, the words may just describe the
    // video, as in "a day at the beach" with a file called "beach". A single name holding a digit
    // or a sign is enough to go on.
    if (plainNames && !saysOnly && !saysRemove && !allMentioned) return;
    const bool saysAlso = anyContained({L("also"), L(" too"), L("include"), L("as well"), L("most"), L("all "),
                                        L("every"), L("the rest"), L("other")},
                                       lower);

    // Later lines override earlier ones, so their order matters: first the model's action, then
    // pictures or mentions, then the request's own words. When the request holds both an only word
    // and a remove word, neither of the last two tests applies and the earlier value stands.
    std::string_view action = modelAction;
    // A mention of every named file means "only" unless a word such as "also" widens the request
    // or the model says "remove". A "remove" from the model that no remove word backs is read as
    // "only" when not all files were mentioned.
    if (hasPictures) action = "unchanged";
    else if (allMentioned) action = saysAlso || modelAction == "remove" ? "unchanged" : "only";
    else if (modelAction == "remove" && !saysRemove) action = "only";
    if (saysOnly && !saysRemove) action = "only";
    if (saysRemove && !saysOnly) action = "remove";

    std::set<Uuid> ids;
    for (const MediaAsset& file : named) ids.insert(file.id);
    // Any other action leaves here before the first write, so the recipe keeps what it held.
    if (action == "only") recipe.keepOnly = ids;
    else if (action == "remove") recipe.takeOut = ids;
    else return;

    // Names follow the order of `named`, while the ids above are a set without order or repeats.
    recipe.mediaNames.clear();
    for (const MediaAsset& file : named) recipe.mediaNames.push_back(file.name);
    // Stays false for a removal, even when the request speaks of the timeline.
    recipe.clearRest = action == "only" && anyContained({L("nothing else"), L("everything else"), L("anything else"),
                                                         L("on the timeline"), L("on timeline")},
                                                        lower);
    // The choice has just been made, so a note that names one of these files as something that
    // can't be done would contradict it. One name found empties the whole note.
    const QString cannotDo = localwords::lowered(QString::fromStdString(recipe.cannotDo));
    for (const MediaAsset& file : named)
        if (cannotDo.contains(localwords::lowered(QString::fromStdString(file.name)))) {
            recipe.cannotDo.clear();
            break;
        }
}

std::vector<MediaAsset> soundEffectFiles(const std::vector<MediaAsset>& library) {
    std::vector<MediaAsset> files;
    // Both limits are exclusive, and a short video is left out by its kind.
    for (const MediaAsset& file : library)
        if (file.kind == MediaKind::audio && file.contentLength() > 0.05 && file.contentLength() < 10) files.push_back(file);
    return files;
}

}  // namespace lumivane::localmedia

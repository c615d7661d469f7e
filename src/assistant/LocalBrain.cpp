/*
 * Turns a free-form editing request into a recipe by asking a language model on this computer to
 * fill a fixed set of fields. The request is first reduced to content words and matched against
 * file names and scene tags; then the server is probed, asked once, and its text parsed strictly
 * into an answer. That answer becomes a recipe, which is held against the request before media and
 * tag results are added. The schema built here is what the model is told to follow, and the parser
 * checks the same fields again, so the two have to change together. Network calls go to a worker,
 * and the code around them carries on after each wait.
 */
#include "assistant/LocalBrain.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "analysis/MediaAnalysis.h"
#include "analysis/TextUnits.h"
#include "assistant/LocalGrounding.h"
#include "assistant/LocalMedia.h"
#include "assistant/LocalWords.h"
#include "editor/EditorModel.h"
#include "platform/json/OutsideJson.h"

namespace lumivane {

namespace {

using ordered = nlohmann::ordered_json;

// Feeds both the schema's enum and the check in answerFrom, so a look added here is offered and
// accepted at once. The match is exact, case included: "warm film" would fall back to "unchanged".
constexpr std::string_view lookNames[] = {"unchanged",   "none",        "Warm film", "Golden hour",
                                          "Film print",  "Teal and orange", "Pastel", "Bleach bypass",
                                          "Mono",        "Cool night",  "Faded"};

// Compared with words that are already lowercased, so entries must be lowercase. Words under three
// characters need no entry, since contentWords drops them by length.
const std::unordered_set<std::string>& stopWords() {
    static const std::unordered_set<std::string> words{
        "make",  "the",     "and",    "use",     "using",  "only",  "just",    "clip",   "clips", "shot",  "shots",
        "video", "videos",  "cut",    "edit",    "fast",   "slow",  "with",    "out",    "take",  "remove", "keep",
        "all",   "some",    "more",   "less",    "seconds", "second", "minute", "music",  "song",  "look",  "vertical",
        "square", "from",   "into",   "this",    "that",   "these", "show",    "shows",  "showing", "see", "want",
        "give",  "put",     "add",    "where",   "who",    "any",   "little",  "big"};
    return words;
}

// Starting from an array rather than a null value keeps "enum" an array even when no values are
// passed, which the look field relies on before it appends its own names.
ordered choice(std::string_view description, std::initializer_list<std::string_view> values) {
    ordered allowed = ordered::array();
    for (std::string_view value : values) allowed.push_back(value);
    return ordered{{"type", "string"}, {"description", description}, {"enum", allowed}};
}

// The text inside a Markdown code fence, when the whole answer is one; the answer as it is otherwise.
std::string_view unfenced(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // At least six characters are needed so that the same backticks can't count as both the
    // opening and the closing fence: a lone "```" is returned as it is.
    if (!text.starts_with("```") || text.size() < 6 || !text.ends_with("```")) return text;
    text.remove_suffix(3);
    const std::size_t lineEnd = text.find('\n');
    // The rest of the opening line goes too, since it may carry a language name: "```json", a line
    // break, "{}", a line break and "```" give "{}" and its line break. A fence all on one line
    // gives an empty view.
    return lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
}

// Going through QString trims Unicode white space as well as the ASCII kind.
std::string trimmedText(std::string_view text) {
    const QString trimmed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    return trimmed.toStdString();
}

Error failure(std::string_view sentence) { return Error{ErrorKind::failed, std::string(sentence)}; }

}  // namespace

// Built on the first call and shared by reference afterwards. The ordered JSON type keeps the
// fields in the order they are added here, both in the prompt text and in the request.
const nlohmann::ordered_json& LocalBrain::answerSchema() {
    static const ordered schema = [] {
        ordered properties = ordered::object();
        // The same 0 to 900 range is applied again by the clamp in answerFrom; change both
        // together.
        properties["seconds"] = ordered{{"type", "integer"},
                                        {"description", "How long the video should be, in seconds; 0 if they didn't say"},
                                        {"minimum", 0},
                                        {"maximum", 900}};
        properties["pace"] = choice("Pacing: calm (longer, slower shots), fast (short, punchy shots), or unchanged",
                                    {"unchanged", "calm", "fast"});
        // Begins with no values because the names come from lookNames in the loop below.
        ordered looks = choice("One colour look for every shot, none to take looks off, or unchanged", {});
        for (std::string_view look : lookNames) looks["enum"].push_back(look);
        properties["look"] = looks;
        properties["music"] =
            choice("Music: off to remove it, add to put a song from their library under it, or unchanged",
                   {"unchanged", "off", "add"});
        properties["frame"] =
            choice("Frame shape: vertical (for phones, Reels, TikTok, Shorts), horizontal, square, or unchanged",
                   {"unchanged", "vertical", "horizontal", "square"});
        properties["cannotDo"] = ordered{
            {"type", "string"},
            {"description", "What they asked for that these settings can't do, in a few plain words; empty if nothing"}};
        properties["mediaAction"] =
            choice("If they name media files: only (use just those), remove (take those out), or unchanged",
                   {"unchanged", "only", "remove"});
        // Taken from the properties themselves, so a field added above is required without a
        // second list to keep up. It must also be read in answerFrom, or the model's value is
        // lost.
        ordered required = ordered::array();
        for (const auto& [name, property] : properties.items()) required.push_back(name);
        return ordered{{"type", "object"},
                       {"description", "Settings for editing a video, from the person's request"},
                       {"properties", properties},
                       {"required", required},
                       {"additionalProperties", false}};
    }();
    return schema;
}

std::string LocalBrain::instructions(const std::vector<MediaAsset>& library) {
    std::string text =
        "You turn a person's request for editing their video into settings. Set a field ONLY if their words ask "
        "for it; every other field stays \"unchanged\" (seconds stays 0). Most requests change one or two fields. "
        "The editor can only: set a length, make the pacing calm or fast, put one colour look on every shot or "
        "take looks off, turn music off or add music from their library, and make the frame vertical, horizontal "
        "or square. If they ask for something else (sound effects, a title or text, a particular story, effects), "
        "write just that in cannotDo, in their words; otherwise leave cannotDo empty. Never mention anything they "
        "didn't ask for. Their media files are: ";
    for (std::size_t i = 0; i < library.size(); ++i) {
        if (i > 0) text += ", ";
        text += library[i].name;
    }
    text += ". If they name files to use only those, mediaAction is \"only\"; to take them out, \"remove\". Naming "
            "files isn't something to put in cannotDo.";
    return text;
}

std::optional<LocalBrain::Answer> LocalBrain::answerFrom(std::string_view text) {
    const nlohmann::json parsed = parseOutsideJson(unfenced(text));
    // An array, a string or a bare number holds no fields, so it counts as no answer.
    if (!parsed.is_object()) return std::nullopt;
    Answer answer;
    const auto seconds = parsed.find("seconds");
    if (seconds == parsed.end() || !seconds->is_number()) return std::nullopt;
    // Read as a floating-point number so that 30.0 is accepted as well as 30, and so that a huge
    // value can be clamped before it becomes an int.
    const double said = seconds->get<double>();
    // NaN is tested first because clamp would pass it through, and converting it to int is
    // undefined; clamping before the cast keeps large values in range for the same reason. So 45.9
    // gives 45, -3 gives 0 and 5000 gives 900.
    answer.seconds = std::isnan(said) ? 0 : static_cast<int>(std::clamp(std::trunc(said), 0.0, 900.0));

    // False when the field is absent or isn't a string. One such field rejects the whole answer,
    // so a caller never gets a half-filled one.
    const auto textField = [&](const char* name, std::string& into) {
        const auto found = parsed.find(name);
        if (found == parsed.end() || !found->is_string()) return false;
        into = found->get<std::string>();
        return true;
    };
    if (!textField("pace", answer.pace) || !textField("look", answer.look) || !textField("music", answer.music) ||
        !textField("frame", answer.frame) || !textField("cannotDo", answer.cannotDo) ||
        !textField("mediaAction", answer.mediaAction))
        return std::nullopt;
    // Values outside the allowed ones (which a server may not enforce) leave the setting as it is.
    if (std::find(std::begin(lookNames), std::end(lookNames), answer.look) == std::end(lookNames))
        answer.look = "unchanged";
    // Pace, music and frame get no such check here; read turns names it doesn't know into
    // unchanged when it converts them.
    if (answer.mediaAction != "only" && answer.mediaAction != "remove") answer.mediaAction = "unchanged";
    return answer;
}

// Length and stop words are tested on the lowercased word. "Make a fast video of the dog running"
// leaves "dog" and "running".
std::vector<std::string> LocalBrain::contentWords(const QString& request) {
    std::vector<std::string> words;
    for (std::string& word : lowercasedWords(request.toStdString()))
        if (characterCount(word) >= 3 && !stopWords().contains(word)) words.push_back(std::move(word));
    return words;
}

// Files that aren't videos, have no tags yet or match no word get no entry, so a file found in the
// map has at least one time.
std::map<Uuid, std::vector<double>> LocalBrain::tagMoments(const std::vector<std::string>& words,
                                                           const std::vector<MediaAsset>& media,
                                                           const localtags::TagLookup& tags) {
    std::map<Uuid, std::vector<double>> moments;
    for (std::size_t i = 0; i < media.size(); ++i) {
        if (media[i].kind != MediaKind::video) continue;
        const std::optional<SceneTags> found = tags(media[i], i);
        if (!found) continue;
        std::vector<double> times;
        for (const std::string& word : words)
            for (const SceneTags::Tag& tag : found->matching(word)) times.insert(times.end(), tag.times.begin(), tag.times.end());
        std::sort(times.begin(), times.end());
        // Two words can match the same tag, and two tags can share a time. unique drops only
        // neighbouring repeats, hence the sort before it: 4, 1, 4 becomes 1, 4.
        times.erase(std::unique(times.begin(), times.end()), times.end());
        if (!times.empty()) moments[media[i].id] = std::move(times);
    }
    return moments;
}

MainTask<std::optional<std::string>> LocalBrain::unavailableReason(std::optional<ModelEndpoint> endpoint) {
    // Answered before any request is sent, so an address off loopback is never contacted from
    // here.
    if (!endpoint || !ModelEndpoint::isLoopback(endpoint->address)) co_return std::string(offSentence);
    // Holds its own copy of the endpoint because it runs on the worker.
    auto probe = [endpoint = *endpoint]() -> std::optional<std::string> {
        const Result<ModelEndpoint::Exchange> answered = endpoint.request("models", std::nullopt, probeSeconds);
        // A badInput error means the server can't be used, while every other error is told as the
        // server not running.
        if (!answered)
            return std::string(answered.error().kind == ErrorKind::badInput ? otherSentence : unreachableSentence);
        if (answered->status == 503) return std::string(notReadySentence);
        if (answered->status == 200 && parseOutsideJson(answered->body).is_object()) return std::nullopt;
        return std::string(otherSentence);
    };
    co_return co_await onWorker(probe);
}

// Parameters are taken by value so that they live in the coroutine across its waits; references to
// a caller's temporaries could dangle by then.
MainTask<Result<LocalRecipe>> LocalBrain::read(QString request, std::vector<MediaAsset> library,
                                               std::set<Uuid> mentionedMedia, bool hasPictures,
                                               std::optional<ModelEndpoint> endpoint, localtags::TagLookup tags,
                                               std::set<Uuid> pickedMedia) {
    const std::vector<std::string> words = contentWords(request);
    std::vector<MediaAsset> candidates;
    const QString lower = localwords::lowered(request);
    const QStringList requestWords = localwords::nameWords(lower);
    const QSet<QString> wordSet(requestWords.begin(), requestWords.end());
    // The names picked mentions are written out with: they stand for the picked files alone.
    QSet<QString> pickedNames;
    // Lowercased to ignore case: with "Beach.mov" picked, another file called "beach.mov" doesn't
    // become a candidate by name, though a mention or a matching tag can still make it one.
    for (const MediaAsset& file : library)
        if (pickedMedia.contains(file.id)) pickedNames.insert(QString::fromStdString(file.name).toLower());
    // The mention is tested first, so a mentioned file gets in even when its own name is among the
    // picked ones.
    for (const MediaAsset& file : library)
        if (mentionedMedia.contains(file.id) ||
            (!pickedNames.contains(QString::fromStdString(file.name).toLower()) &&
             localmedia::isNamedInRequest(file, lower, wordSet)))
            candidates.push_back(file);
    // A file may be both named and tagged; comparing ids keeps it from being listed twice.
    for (const MediaAsset& file : localtags::findTaggedMedia(words, library, tags))
        if (std::none_of(candidates.begin(), candidates.end(), [&](const MediaAsset& c) { return c.id == file.id; }))
            candidates.push_back(file);

    // Getting past this also proves that the endpoint holds a value, which the dereference further
    // down depends on.
    if (const std::optional<std::string> reason = co_await unavailableReason(endpoint))
        co_return Error{unavailableKind, *reason};

    // The schema goes into the prompt as well as into response_format, so a server that ignores
    // the latter still shows it to the model.
    const ordered messages = ordered::array(
        {{{"role", "system"},
          {"content", instructions(library) + "\n\nAnswer with one JSON object that follows this schema: " +
                          answerSchema().dump()}},
         {{"role", "user"}, {"content", request.toStdString()}}});
    const ordered format{
        {"response_format",
         {{"type", "json_schema"}, {"json_schema", {{"name", "RecipeOut"}, {"strict", true}, {"schema", answerSchema()}}}}}};
    auto exchange = [endpoint = *endpoint, messages, format] { return endpoint.chat(messages, format, answerSeconds); };
    const Result<std::string> said = co_await onWorker(exchange);
    if (!said) {
        // A badInput error from the exchange is worded like an answer that can't be read; other
        // errors bring their own message.
        const std::string what =
            said.error().kind == ErrorKind::badInput ? "the answer wasn't the seven settings" : said.error().message;
        co_return failure(std::string(couldNotRead) + what);
    }
    const std::optional<Answer> answer = answerFrom(*said);
    if (!answer) co_return failure(std::string(couldNotRead) + "the answer wasn't the seven settings");

    LocalRecipe recipe;
    // Zero stands for a length that wasn't mentioned, so the recipe keeps its default.
    if (answer->seconds >= 1) recipe.seconds = answer->seconds;
    recipe.pace = paceNamed(answer->pace).value_or(LocalRecipe::Pace::unchanged);
    recipe.music = musicNamed(answer->music).value_or(LocalRecipe::Music::unchanged);
    recipe.frame = frameNamed(answer->frame).value_or(LocalRecipe::Frame::unchanged);
    // "none" is passed on as a look of its own, since taking looks off differs from leaving them
    // alone.
    if (answer->look != "unchanged") recipe.look = answer->look;
    recipe.cannotDo = trimmedText(answer->cannotDo);
    // Comes after the model's settings are filled in and before the media and tag results, so only
    // the former are held against the request here.
    recipe = groundRecipe(std::move(recipe), request);
    localmedia::resolveMediaAction(recipe, candidates, answer->mediaAction, request, mentionedMedia, hasPictures);

    // What the request wants to see, by the tags as they are now.
    const std::vector<MediaAsset> tagged = localtags::findTaggedMedia(words, library, tags);
    for (const MediaAsset& file : tagged) recipe.shown.push_back(file.id);
    if (!tagged.empty()) {
        const auto place = std::find_if(library.begin(), library.end(), [&](const MediaAsset& f) { return f.id == tagged[0].id; });
        const std::optional<SceneTags> first = tags(tagged[0], static_cast<std::size_t>(place - library.begin()));
        if (first) {
            // Only words matching the first tagged file make up the phrase. With "dog" and
            // "sunset" asked for and only "dog" among that file's tags, the subject is "dog"
            // alone.
            std::vector<std::string> subject;
            for (const std::string& word : words)
                if (std::any_of(first->tags.begin(), first->tags.end(),
                                [&](const SceneTags::Tag& tag) { return localtags::wordMatchesTag(word, tag); }))
                    subject.push_back(word);
            recipe.asked = localtags::taggedSubjectPhrase(request, subject);
        }
    }
    recipe.moments = tagMoments(words, tagged, tags);
    co_return recipe;
}

// Preferences are read once, before the inner read begins, so changing them during the wait
// doesn't affect this request.
MainTask<Result<LocalRecipe>> LocalBrain::read(QString request, std::vector<MediaAsset> library,
                                               std::set<Uuid> mentionedMedia, bool hasPictures, EditorModel& editor,
                                               std::set<Uuid> pickedMedia) {
    // The lookup keeps this reference and is called again after the waits, so the store must
    // outlive the task.
    const MediaStore& store = editor.media();
    localtags::TagLookup tags = [&store](const MediaAsset& asset, std::size_t) {
        return MediaAnalysis::sceneTags(store, asset.id);
    };
    co_return co_await read(std::move(request), std::move(library), std::move(mentionedMedia), hasPictures,
                            ModelEndpoint::fromPreferences(editor.preferences()), std::move(tags),
                            std::move(pickedMedia));
}

}  // namespace lumivane

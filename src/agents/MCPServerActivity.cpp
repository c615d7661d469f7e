// Who is calling and what they are doing: client display names and the activity phrases of draft calls.
#include <QPointer>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "agents/MCPDraft.h"
#include "agents/MCPServer.h"
#include "assistant/MagicState.h"
#include "model/Uuid.h"

namespace lumivane {

namespace {

// Each byte goes through unsigned char because tolower is undefined for a negative char, which the
// bytes of non-ASCII UTF-8 text can be. The names this result is matched against are plain ASCII,
// so bytewise folding is enough here.
std::string lowercased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Labels longer than 24 characters keep their first 23 and an ellipsis.
std::string cutLabel(const std::string& text) {
    // The length is counted in code points, not bytes or UTF-16 units, so an emoji counts as one
    // and the cut can't split it. A name of 24 points comes back whole, while one of 25 becomes 23
    // points plus the ellipsis, 24 in all.
    const QString label = QString::fromStdString(text);
    const auto points = label.toUcs4();
    if (points.size() < 25) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 23).toStdString() + "\u2026";
}

// A missing key and a value of another type, such as a number, both give nullopt. Callers can then
// leave the label out instead of having get throw on malformed arguments.
std::optional<std::string> textArgument(const nlohmann::json& arguments, const char* key) {
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The pointer points into project.assets, so it holds only while that vector is left unchanged.
// Null means no asset has the id.
const MediaAsset* assetWithID(const Project& project, const Uuid& id) {
    const auto it = std::find_if(project.assets.begin(), project.assets.end(),
                                 [&](const MediaAsset& a) { return a.id == id; });
    return it == project.assets.end() ? nullptr : &*it;
}

// Without a label the phrase stands alone, so "placing" becomes "placing Beach" only when the
// asset was found.
std::string withLabel(std::string phrase, const std::optional<std::string>& label) {
    return label ? phrase + " " + *label : phrase;
}

}  // namespace

// Known names are matched anywhere in the text and regardless of case, so "claude-code" shows as
// "Claude". The tests run in order, and a name holding two of the words takes the first match. Any
// other name is tidied up: "my_video-tool" becomes "My video tool".
std::string MCPServer::clientDisplayName(const std::string& name) {
    const std::string lower = lowercased(name);
    if (lower.find("claude") != std::string::npos) return "Claude";
    if (lower.find("codex") != std::string::npos) return "Codex";
    if (lower.find("chatgpt") != std::string::npos || lower.find("openai") != std::string::npos) return "ChatGPT";
    QString shown = QString::fromStdString(name);
    shown.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    // Only the first character is raised and the rest keeps its case. An empty name stays empty.
    if (!shown.isEmpty()) shown = shown.left(1).toUpper() + shown.mid(1);
    return shown.toStdString();
}

std::optional<std::string> MCPServer::assetLabel(const nlohmann::json& arguments, const Project& project) {
    const auto text = textArgument(arguments, "asset_id");
    // Three things end in nullopt: no usable text, text that doesn't parse as an id, and an id the
    // project doesn't hold. The caller then shows the bare phrase, as a label is never worth
    // failing a call for.
    const auto id = text ? Uuid::parse(*text) : std::nullopt;
    if (!id) return std::nullopt;
    const MediaAsset* asset = assetWithID(project, *id);
    if (!asset) return std::nullopt;
    return cutLabel(asset->name);  // library names carry no file extension
}

// A clip is named after what it shows: a solid by its kind, a title by its words, and the others
// by their asset's name. Only an unresolved clip id gives nullopt. A clip whose asset is gone
// still gets the label "Missing".
std::optional<std::string> MCPServer::clipLabel(const nlohmann::json& arguments, const Project& project) {
    const auto text = textArgument(arguments, "clip_id");
    const auto id = text ? Uuid::parse(*text) : std::nullopt;
    if (!id) return std::nullopt;
    const auto clip = std::find_if(project.clips.begin(), project.clips.end(), [&](const Clip& c) { return c.id == *id; });
    if (clip == project.clips.end()) return std::nullopt;
    std::string label;
    if (clip->kind == ClipKind::solid) {
        label = "Solid";
    } else if (clip->kind == ClipKind::text) {
        label = clip->text.string;
        // The label has to fit on one line, so both kinds of line break turn into spaces.
        // Replacing single bytes is sound in UTF-8, where these values never occur inside a longer
        // character.
        std::replace(label.begin(), label.end(), '\n', ' ');
        std::replace(label.begin(), label.end(), '\r', ' ');
        if (label.empty()) label = "Text";
    } else {
        const MediaAsset* asset = clip->assetID ? assetWithID(project, *clip->assetID) : nullptr;
        label = asset ? asset->name : "Missing";
    }
    return cutLabel(label);
}

// Takes the value itself rather than a key. Blank text counts as none, so a search for three
// spaces doesn't show an empty pair of quotation marks.
std::optional<std::string> MCPServer::quotedText(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    const auto points = text.toUcs4();
    // Same scheme as cutLabel with a shorter limit: 22 points are shown whole, while 23 become 21
    // and an ellipsis. The quotation marks come on top of that.
    const QString shown = points.size() > 22 ? QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 21) + QChar(0x2026) : text;
    return "\u201C" + shown.toStdString() + "\u201D";
}

// Chooses the words by tool name and fills in a label from the arguments where one resolves. A
// tool without a phrase gives nullopt, and handleRPC then notes no activity for the call.
std::optional<std::string> MCPServer::activityPhrase(const std::string& tool, const nlohmann::json& arguments,
                                                     const Project& project) {
    auto item = [&](const char* phrase) { return withLabel(phrase, assetLabel(arguments, project)); };
    auto clip = [&](const char* phrase) { return withLabel(phrase, clipLabel(arguments, project)); };
    // The key is looked up with find because operator[] on a const json object is undefined for a
    // key that isn't there.
    auto quote = [&](const char* phrase, const char* key) {
        const auto it = arguments.find(key);
        return withLabel(phrase, it == arguments.end() ? std::nullopt : quotedText(*it));
    };

    // Tools whose phrase doesn't depend on the arguments. The array size is written out, so it has
    // to grow with each new entry.
    static const std::array<std::pair<std::string_view, std::string_view>, 8> plain{{
        {"list_media", "going through the media"},
        {"get_project", "reading the timeline"},
        {"list_looks", "browsing looks"},
        {"add_solid", "adding a solid"},
        {"delete_clips", "removing clips"},
        {"set_transition", "adding a transition"},
        {"set_title_style", "styling the title"},
        {"set_sequence", "setting up the sequence"},
    }};
    for (const auto& [name, phrase] : plain)
        if (tool == name) return std::string(phrase);

    if (tool == "look_at_media") return item("looking at");
    if (tool == "note_media") return item("taking notes on");
    if (tool == "analyze_media") return item("studying");
    if (tool == "get_transcript") return item("reading what\u2019s said in");
    if (tool == "get_frame") {
        // Written out instead of using item, because the word "of" belongs in the phrase only when
        // a label follows it.
        const auto label = assetLabel(arguments, project);
        return label ? "checking a frame of " + *label : std::string("checking a frame");
    }
    if (tool == "search_media") {
        // Spoken words win over what a shot shows. If "said" is absent, blank or not a string, the
        // search falls through to "shows", and failing that to "a shot".
        if (const auto it = arguments.find("said"); it != arguments.end())
            if (auto said = quotedText(*it)) return "searching for " + *said;
        const auto it = arguments.find("shows");
        const auto shows = it == arguments.end() ? std::nullopt : quotedText(*it);
        return "searching for " + shows.value_or("a shot");
    }
    if (tool == "add_clip") return item("placing");
    if (tool == "add_title") return quote("adding the title", "text");
    if (tool == "move_clip") return clip("moving");
    if (tool == "trim_clip") return clip("trimming");
    if (tool == "split_clip") return clip("splitting");
    if (tool == "duplicate_clip") return clip("duplicating");
    if (tool == "set_speed" || tool == "set_speed_ramp") return clip("changing the speed of");
    if (tool == "reverse_clip") return clip("reversing");
    if (tool == "freeze_frame") return clip("freezing a frame of");
    if (tool == "set_grade") return clip("grading");
    if (tool == "set_audio") return clip("mixing");
    if (tool == "detach_audio") return clip("detaching the sound of");
    if (tool == "set_transform") return clip("framing");
    if (tool == "add_track" || tool == "set_track") return std::string("arranging tracks");
    if (tool == "set_marker" || tool == "delete_markers") return std::string("marking moments");
    if (tool == "set_in_out") return std::string("setting the in and out");
    if (tool == "download_media") return quote("downloading", "name");
    if (tool == "history") return std::string("undoing a step");
    return std::nullopt;
}

// Tells which tools may have changed a draft's project. The list is independent of the phrases:
// set_captions has no phrase but belongs here, since finishToolCall announces a new draft state
// only for names found in this array.
bool MCPServer::isEditTool(const std::string& tool) {
    static const std::array<std::string_view, 28> tools{
        "add_clip",      "add_title",      "move_clip",     "trim_clip",     "split_clip",     "delete_clips",
        "set_speed",     "set_speed_ramp", "set_captions",  "set_grade",     "set_audio",      "set_transition",
        "set_sequence",  "add_track",      "history",       "download_media", "set_marker",    "delete_markers",
        "set_in_out",    "set_transform",  "set_title_style", "freeze_frame", "reverse_clip",  "detach_audio",
        "duplicate_clip", "set_track",     "add_solid",     "set_solid_color"};
    return std::find(tools.begin(), tools.end(), tool) != tools.end();
}

// Runs after the tool has answered, whether it succeeded or failed. The outcome isn't passed in,
// so a failed edit tool also sends draftChanged, with the project as it then stands. A live call
// has no draft and sends nothing.
void MCPServer::finishToolCall(std::optional<int> activityID, const std::shared_ptr<MCPDraft>& draft,
                               const std::string& tool, const nlohmann::json&) {
    // The id ties the clearing to this call's own activity, and the QPointer turns null if the
    // state object is destroyed before the delayed clearing runs.
    if (activityID) MagicState::clearActivityLater(QPointer<MagicState>(magicState_), *activityID);
    if (draft && isEditTool(tool)) emit draftChanged(draft->project());
}

}  // namespace lumivane

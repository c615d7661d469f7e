#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/MCPToolRegistry.h"
#include "agents/Task.h"
#include "model/JsonWriter.h"
#include "model/MagicEdit.h"
#include "model/MediaAsset.h"
#include "model/Project.h"
#include "model/Result.h"
#include "model/Rgba.h"

namespace lumivane {

class EditorModel;

// A tool's refusal: the one sentence the agent reads. Raised by the argument readers and the handlers
// of the tools, and turned into the tool's error result by the frame before it leaves the tools.
struct MCPToolError : std::exception {
    std::string message;
    explicit MCPToolError(std::string text) : message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }
};

[[noreturn]] inline void refuse(std::string message) { throw MCPToolError(std::move(message)); }

// Everything one tool works with: the call, and what the frame read of the editor or the draft. A
// changing tool reads them again when its edit runs (see MCPServer::perform).
struct MCPToolContext {
    MCPToolCall call;
    Project project;         // the working project: the draft's, else the editor's
    double playhead = 0;     // the draft's playhead, else the editor's
    std::string clientName;  // the client's display name, "Agent" without a client
    std::optional<Project> landed;  // the project as the call's edit left it, once it has been performed

    static MCPToolContext make(MCPToolCall call);
    // Takes the working project and the playhead again, as they are now.
    void reread();

    const nlohmann::json& arguments() const { return call.arguments; }
    EditorModel& model() const { return *call.model; }
    bool onDraft() const { return call.draft != nullptr; }
    // The project after the call's edit: as the edit left it, else the working project as it is now.
    const Project& current() const;
};

// What a changing tool hands back once its checks have passed: the one list of edits for the perform
// step (none: nothing is performed) and how to answer from the project after them.
struct MCPToolPlan {
    std::vector<MagicEdit> edits;
    std::function<MCPContent(const MCPToolContext&)> answer;
};

// The building blocks every tool shares: argument readers with their fixed sentences, track names, the
// track-adding edit, the perform step's reveal of live edits, and the result forms. The readers raise
// MCPToolError; none of them clamps or rounds.
//
// Thread contract: main thread (they read the editor and its project).
struct MCPToolFrame {
    // --- Running a tool ---------------------------------------------------------------------------
    using EditHandler = std::function<MCPToolPlan(MCPToolContext&)>;
    using DirectHandler = std::function<MCPContent(MCPToolContext&)>;
    using WaitingHandler = std::function<Task<MCPToolOutcome>(MCPToolContext)>;

    // A changing tool: checks and plan, one perform of the plan's edits, then the answer.
    static MCPToolRegistry::Handler edits(EditHandler handler);
    // A tool that only reads, or changes nothing that a person's gesture holds: answers at once.
    static MCPToolRegistry::Handler direct(DirectHandler handler);
    // A tool that calls the live editor directly to change the project or end a gesture (undo, a track,
    // the sequence, a save): the handler runs once the call is through the editor's door
    // (MCPServer::waitForStage); on a draft at once.
    static MCPToolRegistry::Handler changing(DirectHandler handler);
    // A tool that waits (export, the assistant's run); it catches its own refusals with attempt().
    static MCPToolRegistry::Handler waiting(WaitingHandler handler);
    // The editor's door for a waiting tool that changes the live editor or ends a gesture: free at once
    // on a draft.
    static Task<Result<void>> waitForStage(const MCPToolContext& context);
    // The perform step (MCPServer::perform) for the call: its editor, client, draft and cancel.
    static Task<Result<Project>> perform(const MCPToolContext& context,
                                         std::function<Result<std::vector<MagicEdit>>()> plan);

    // Runs work that may raise MCPToolError, turning a refusal into an error result.
    template <class Work>
    static auto attempt(Work&& work) -> Result<decltype(work())> {
        try {
            return work();
        } catch (const MCPToolError& refusal) {
            return makeError(ErrorKind::badInput, refusal.message);
        }
    }

    // The refusal of "import_media", "auto_edit" and "save_project" on a draft.
    static void notInMagicEdit(bool onDraft, const std::string& tool);

    // --- Arguments --------------------------------------------------------------------------------
    // A JSON number (whole or not) as a double; anything else (a text such as "2.5", null, a list) none.
    static std::optional<double> numberValue(const nlohmann::json* value);
    static std::optional<double> numberArgument(const std::string& key, const nlohmann::json& arguments);
    // A time or length in seconds, none when absent or not a number. Raises "<key> has to be within
    // 1000000 seconds." when it is not finite or lies further from 0 than latestTime.
    static std::optional<double> timeArgument(const nlohmann::json& arguments, const std::string& key);
    // The same for a number already taken out of the arguments (an element of a list), named `key`.
    static std::optional<double> timeValue(const nlohmann::json* value, const std::string& key);
    // A required time; raises "<key> is needed, in seconds." when absent or not a number, and refuses it
    // out of range as timeArgument does.
    static double secondsArgument(const nlohmann::json& arguments, const std::string& key);
    static std::optional<std::string> stringArgument(const nlohmann::json& arguments, const std::string& key);
    static std::optional<bool> boolArgument(const nlohmann::json& arguments, const std::string& key);
    // A JSON integer (or a number with no fraction); none otherwise.
    static std::optional<std::int64_t> integerArgument(const nlohmann::json& arguments, const std::string& key);
    // "clip_ids" and the like: the list when it is an array made only of strings, else none.
    static std::optional<std::vector<std::string>> stringListArgument(const nlohmann::json& arguments,
                                                                      const std::string& key);
    static const nlohmann::json* argument(const nlohmann::json& arguments, const std::string& key);

    // "asset_id": by its id in either case or by its exact name.
    static MediaAsset assetArgument(const nlohmann::json& arguments, const Project& project);
    // "clip_id": a clip of the project that is not on a locked track.
    static Clip clipArgument(const nlohmann::json& arguments, const Project& project);
    // "V2", " a1 ": the id of that unlocked track of the kind.
    static Uuid trackArgument(const std::string& text, bool audio, const Project& project);
    // A hex colour such as "#FF4A1C" (the "#" optional); none when absent or not a text.
    static std::optional<RGBA> colorArgument(const nlohmann::json* value);

    // --- Tracks and edits -------------------------------------------------------------------------
    // "V<n>" or "A<n>" by the track's place in its list, "?" when it is in neither.
    static std::string trackName(const Uuid& track, const Project& project);
    // The clip and every clip sharing its link, in project order (clips on locked tracks included).
    static std::vector<Uuid> linkGroup(const Project& project, const Clip& clip);
    // The link group less the clips on locked tracks.
    static std::vector<Uuid> unlockedLinkGroup(const Project& project, const Clip& clip);
    // Raises "A clip linked to it is on a locked track." when a clip of the link group is locked.
    static void refuseLockedPartner(const Project& project, const Clip& clip);
    // Scrolls or zooms the live timeline so that the edits can be seen.
    static void revealEdits(const std::vector<MagicEdit>& edits, EditorModel& model);

    // --- Results ----------------------------------------------------------------------------------
    static MCPContent textContent(std::string text);
    // The value as indented JSON text with its keys in sorted order; a number that is not finite is
    // written as null where it stands.
    static MCPContent jsonContent(const nlohmann::json& value);
    // The "%.3f" form of a value as a JSON number: 12.5 for 12.500, 3 for 3.000.
    static nlohmann::json threeDecimals(double value);
    // The value that "%.3f" writes, read back.
    static double roundedToThreeDecimals(double value);
    // A value as it is, written as an integer when it is whole.
    static nlohmann::json plainNumber(double value);
    // The "%.3f" form of a value as text, without trailing zeros or point: "2", "5.5", "0.042".
    static std::string numberText(double value);

    // The same forms written straight into JSON text (for the large results): numbers that are not
    // finite as null, text that is not UTF-8 with replacement characters.
    static void writeThreeDecimals(JsonWriter& out, double value);
    static void writePlain(JsonWriter& out, double value);
    static void writeText(JsonWriter& out, std::string_view text);
};

}  // namespace lumivane

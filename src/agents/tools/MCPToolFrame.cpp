/*
 * Turns tool functions into registry handlers and gives them shared argument readers, track and
 * link lookups, and result forms. A call first becomes an MCPToolContext holding a copy of the
 * working project and the playhead. A planned edit goes through the server's perform step and is
 * answered from the project it left, while direct and changing handlers produce their answer
 * themselves. A refusal travels as an exception up to attempt, which makes it an error result.
 * Where a call has a draft, the project is read from it instead of the live editor.
 */
#include "agents/tools/MCPToolFrame.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "agents/MCPDraft.h"
#include "agents/MCPServer.h"
#include "editor/EditorModel.h"
#include "model/NumberText.h"
#include "model/ProjectQueries.h"
#include "model/TimeGrid.h"
#include "model/Utf8.h"

namespace lumivane {

namespace {

// The handler's checks and plan run when the edit does: at once on a draft, once the stage is free on
// the live editor, against the project as it is then.
Task<MCPToolOutcome> runPlan(MCPToolFrame::EditHandler handler, MCPToolCall call) {
    MCPToolContext context = MCPToolContext::make(std::move(call));
    std::function<MCPContent(const MCPToolContext&)> answer;
    // Captures by reference the handler, the context and the answer, which live in this
    // coroutine's frame. They stay valid while perform is awaited below, so the planner must not
    // be kept beyond that.
    MCPServer::Planner plan = [&]() -> Result<std::vector<MagicEdit>> {
        context.reread();
        Result<MCPToolPlan> planned = MCPToolFrame::attempt([&] { return handler(context); });
        if (!planned) return planned.error();
        // Kept aside because the edits go to perform now, while the answer can be given only once
        // they have landed.
        answer = std::move(planned->answer);
        return std::move(planned->edits);
    };
    Task<Result<Project>> performing = MCPToolFrame::perform(context, std::move(plan));
    Result<Project> landed = co_await performing;
    if (!landed) co_return landed.error();
    // Has to be set before the answer runs, so that current() gives the project this edit left and
    // not one changed since.
    context.landed = std::move(landed.value());
    co_return MCPToolFrame::attempt([&] { return answer(context); });
}

Task<MCPToolOutcome> runDirect(MCPToolFrame::DirectHandler handler, MCPToolCall call) {
    // Nothing is awaited before the handler, so the project that make has just read is still
    // current and needs no second reading.
    MCPToolContext context = MCPToolContext::make(std::move(call));
    co_return MCPToolFrame::attempt([&] { return handler(context); });
}

// Live, the handler runs once the call is through the editor's door, on the project as it is then.
Task<MCPToolOutcome> runChanging(MCPToolFrame::DirectHandler handler, MCPToolCall call) {
    MCPToolContext context = MCPToolContext::make(std::move(call));
    const Result<void> free = co_await MCPToolFrame::waitForStage(context);
    if (!free) co_return free.error();
    context.reread();
    co_return MCPToolFrame::attempt([&] { return handler(context); });
}

Task<MCPToolOutcome> runWaiting(MCPToolFrame::WaitingHandler handler, MCPToolCall call) {
    Task<MCPToolOutcome> running = handler(MCPToolContext::make(std::move(call)));
    co_return co_await running;
}

// Spaces and tabs off both ends.
std::string trimmedBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

// One optional sign and then at least one digit: "12" and "+3" pass, while an empty text and a
// lone "-" fail.
bool isDecimalWhole(const std::string& text) {
    std::size_t i = text.empty() ? 0 : (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i >= text.size()) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The digit's value from 0 to 15, or -1 for any other character, which colorArgument relies on to
// check its text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

MCPToolContext MCPToolContext::make(MCPToolCall call) {
    MCPToolContext context;
    // Arguments of another JSON type become an empty object, so the readers find each key absent
    // and give their usual sentences.
    if (!call.arguments.is_object()) call.arguments = nlohmann::json::object();
    // The client is read before the call is moved away on the next line, and reread comes after
    // the move because it works on context.call.
    context.clientName = call.client ? call.client->name : "Agent";
    context.call = std::move(call);
    context.reread();
    return context;
}

void MCPToolContext::reread() {
    // Copies the project, so later changes to the draft or the editor don't show here until the
    // next reread.
    project = call.draft ? call.draft->project() : call.model->project();
    playhead = call.draft ? call.draft->playhead : call.model->playhead;
}

const Project& MCPToolContext::current() const {
    // Without a landed project this reads the draft or the editor afresh instead of the stored
    // copy. A handler that has just changed the live editor therefore sees its own change here,
    // though not in project.
    if (landed) return *landed;
    return call.draft ? call.draft->project() : call.model->project();
}

// --- Running ----------------------------------------------------------------------------------------

MCPToolRegistry::Handler MCPToolFrame::edits(EditHandler handler) {
    // The registered function can be called many times, so it passes on a copy of the handler. The
    // coroutine takes that copy by value and owns it across its suspensions.
    return [handler = std::move(handler)](MCPToolCall call) { return runPlan(handler, std::move(call)); };
}

MCPToolRegistry::Handler MCPToolFrame::direct(DirectHandler handler) {
    return [handler = std::move(handler)](MCPToolCall call) { return runDirect(handler, std::move(call)); };
}

MCPToolRegistry::Handler MCPToolFrame::changing(DirectHandler handler) {
    return [handler = std::move(handler)](MCPToolCall call) { return runChanging(handler, std::move(call)); };
}

Task<Result<void>> MCPToolFrame::waitForStage(const MCPToolContext& context) {
    // A draft isn't held up by gestures in the live editor, so the server isn't asked.
    if (context.onDraft()) co_return Result<void>();
    Task<Result<void>> waiting = context.call.server->waitForStage(context.call.model, context.call.cancel);
    co_return co_await waiting;
}

Task<Result<Project>> MCPToolFrame::perform(const MCPToolContext& context,
                                            std::function<Result<std::vector<MagicEdit>>()> plan) {
    const MCPToolCall& call = context.call;
    Task<Result<Project>> performing = call.server->perform(std::move(plan), call.model, call.client, call.draft, call.cancel);
    co_return co_await performing;
}

MCPToolRegistry::Handler MCPToolFrame::waiting(WaitingHandler handler) {
    return [handler = std::move(handler)](MCPToolCall call) { return runWaiting(handler, std::move(call)); };
}

void MCPToolFrame::notInMagicEdit(bool onDraft, const std::string& tool) {
    if (onDraft) refuse(tool + " isn't available while making a Magic edit.");
}

// --- Arguments --------------------------------------------------------------------------------------

const nlohmann::json* MCPToolFrame::argument(const nlohmann::json& arguments, const std::string& key) {
    // The pointer leads into the arguments and is valid as long as they are. A key whose value is
    // JSON null gives a pointer, not nullptr; the typed readers then treat that value as absent.
    if (!arguments.is_object()) return nullptr;
    const auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : &*it;
}

std::optional<double> MCPToolFrame::numberValue(const nlohmann::json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<double> MCPToolFrame::numberArgument(const std::string& key, const nlohmann::json& arguments) {
    return numberValue(argument(arguments, key));
}

std::optional<double> MCPToolFrame::timeValue(const nlohmann::json* value, const std::string& key) {
    const auto seconds = numberValue(value);
    // Written as a negated "within" test so that NaN, for which each comparison is false, is
    // refused too.
    if (seconds && !(std::abs(*seconds) <= latestTime))
        refuse(key + " has to be within " + numberText(latestTime) + " seconds.");
    return seconds;
}

std::optional<double> MCPToolFrame::timeArgument(const nlohmann::json& arguments, const std::string& key) {
    return timeValue(argument(arguments, key), key);
}

double MCPToolFrame::secondsArgument(const nlohmann::json& arguments, const std::string& key) {
    const auto value = timeArgument(arguments, key);
    // refuse throws, so the value is there when it is read below.
    if (!value) refuse(key + " is needed, in seconds.");
    return *value;
}

std::optional<std::string> MCPToolFrame::stringArgument(const nlohmann::json& arguments, const std::string& key) {
    const nlohmann::json* value = argument(arguments, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> MCPToolFrame::boolArgument(const nlohmann::json& arguments, const std::string& key) {
    const nlohmann::json* value = argument(arguments, key);
    // The type must match exactly: 1 or the text "true" reads as if the argument were absent.
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<std::int64_t> MCPToolFrame::integerArgument(const nlohmann::json& arguments, const std::string& key) {
    const nlohmann::json* value = argument(arguments, key);
    if (!value || !value->is_number()) return std::nullopt;
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    const double d = value->get<double>();
    // 2.0 is taken as 2 and 2.5 gives none. Up to 9.0e15 a double still holds each whole number
    // exactly; infinity fails this bound and NaN fails the comparison with itself.
    if (!(std::trunc(d) == d) || std::abs(d) > 9.0e15) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

std::optional<std::vector<std::string>> MCPToolFrame::stringListArgument(const nlohmann::json& arguments,
                                                                         const std::string& key) {
    const nlohmann::json* value = argument(arguments, key);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& item : *value) {
        // One item of another type rejects the whole list instead of being skipped. An empty array
        // is still a list, with nothing in it.
        if (!item.is_string()) return std::nullopt;
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

MediaAsset MCPToolFrame::assetArgument(const nlohmann::json& arguments, const Project& project) {
    const auto text = stringArgument(arguments, "asset_id");
    if (!text) refuse("asset_id is needed (see list_media).");
    // The id is compared in upper case, the name exactly as given. When several items share a
    // name, the first in the library is taken.
    const std::string wanted = upper(*text);
    for (const MediaAsset& asset : project.assets)
        if (asset.id.string() == wanted || asset.name == *text) return asset;
    refuse("No library item with id " + quotedExcerpt(*text) + ". list_media has them.");
}

Clip MCPToolFrame::clipArgument(const nlohmann::json& arguments, const Project& project) {
    const auto text = stringArgument(arguments, "clip_id");
    if (!text) refuse("clip_id is needed (see get_project).");
    const auto id = Uuid::parse(*text);
    // A text that isn't an id at all ends in the same refusal as an id that no clip has.
    const Clip* found = id ? clip(project, *id) : nullptr;
    if (!found) refuse("No clip with id " + quotedExcerpt(*text) + ". get_project has them.");
    // The lock is checked here so that tools taking a clip_id needn't do it for the named clip.
    // Its linked partners aren't looked at; unlockedLinkGroup and refuseLockedPartner deal with
    // those.
    if (const Track* t = track(project, found->trackID); t && t->locked) refuse("That clip is on a locked track.");
    return *found;
}

Uuid MCPToolFrame::trackArgument(const std::string& text, bool audio, const Project& project) {
    // For audio, " a2 " becomes "A2", the rest is "2", and the track is the second in the list, at
    // index 1.
    const std::string name = trimmedBlanks(upper(text));
    const char letter = audio ? 'A' : 'V';
    const std::string rest = name.empty() ? std::string() : name.substr(1);
    // The length limit comes before strtoll, so the number can't overflow. "V0" and "V-1" have the
    // right form but fail the test for at least 1.
    const bool wellFormed = !name.empty() && name[0] == letter && isDecimalWhole(rest) && rest.size() < 12 &&
                            std::strtoll(rest.c_str(), nullptr, 10) >= 1;
    if (!wellFormed)
        refuse(quotedExcerpt(text) + " isn't a " + (audio ? "audio track (A1, A2\u2026)" : "video track (V1, V2\u2026)") + ".");
    const auto& tracks = audio ? project.audioTracks : project.videoTracks;
    const auto n = static_cast<std::size_t>(std::strtoll(rest.c_str(), nullptr, 10));
    // Also covers a project with no track of this kind, and keeps the index below within the list.
    if (n > tracks.size())
        refuse("There's no " + name + "; there are " + std::to_string(tracks.size()) + ". add_track adds one.");
    const Track& found = tracks[n - 1];
    if (found.locked) refuse(name + " is locked.");
    return found.id;
}

std::optional<RGBA> MCPToolFrame::colorArgument(const nlohmann::json* value) {
    // A missing colour or one that isn't a text gives none, but a text that isn't six hex digits
    // is refused.
    if (!value || !value->is_string()) return std::nullopt;
    std::string text = trimmedBlanks(value->get<std::string>());
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) { return hexDigit(c) >= 0; }))
        refuse("Colours are hex, like #FF4A1C.");
    // Two digits make one channel from 0 to 1: in FF4A1C, "FF" is 255 and gives 1, and "4A" is 4 *
    // 16 + 10 = 74 and gives about 0.29. The check above ensures that hexDigit doesn't return -1
    // here.
    auto byte = [&](std::size_t at) { return (hexDigit(text[at]) * 16 + hexDigit(text[at + 1])) / 255.0; };
    return RGBA{byte(0), byte(2), byte(4), 1};
}

// --- Tracks and edits -------------------------------------------------------------------------------

std::string MCPToolFrame::trackName(const Uuid& id, const Project& project) {
    // Names count from 1 and indexes from 0; trackArgument does the reverse.
    if (const auto index = trackIndex(project, id, TrackKind::video)) return "V" + std::to_string(*index + 1);
    if (const auto index = trackIndex(project, id, TrackKind::audio)) return "A" + std::to_string(*index + 1);
    return "?";
}

std::vector<Uuid> MCPToolFrame::linkGroup(const Project& project, const Clip& clip) {
    // The clip's own link is tested first, because two empty links compare equal and all the
    // unlinked clips would otherwise form one group. The search of ids keeps an id from being
    // listed twice.
    std::vector<Uuid> ids;
    for (const Clip& c : project.clips)
        if (c.id == clip.id || (clip.linkID && c.linkID == clip.linkID))
            if (std::find(ids.begin(), ids.end(), c.id) == ids.end()) ids.push_back(c.id);
    return ids;
}

std::vector<Uuid> MCPToolFrame::unlockedLinkGroup(const Project& project, const Clip& clip) {
    // Locked partners are dropped silently, so the rest of the group can still change. For a clip
    // from clipArgument the result holds at least that clip.
    std::vector<Uuid> ids;
    for (const Uuid& id : linkGroup(project, clip))
        if (const Clip* c = lumivane::clip(project, id); c && !isTrackLocked(project, c->trackID)) ids.push_back(id);
    return ids;
}

void MCPToolFrame::refuseLockedPartner(const Project& project, const Clip& clip) {
    // The stricter counterpart of unlockedLinkGroup: one locked partner stops the whole change.
    for (const Uuid& id : linkGroup(project, clip))
        if (const Clip* c = lumivane::clip(project, id); c && isTrackLocked(project, c->trackID))
            refuse("A clip linked to it is on a locked track.");
}

void MCPToolFrame::revealEdits(const std::vector<MagicEdit>& edits, EditorModel& model) {
    const Project& project = model.project();
    std::vector<double> times;
    // A clip that is no longer in the project adds no times, so an edit that removed its clips
    // doesn't move the view by itself.
    auto clipSpan = [&](const Uuid& id) {
        if (const Clip* c = clip(project, id)) {
            times.push_back(c->start);
            times.push_back(c->end());
        }
    };
    for (const MagicEdit& edit : edits) {
        // Placed clips, trims, moves and cuts carry their own times. A trim or move gives both its
        // old and new time, so the view covers the change and not just its outcome.
        if (const auto* place = edit.as<MagicEdit::Place>()) {
            for (const Clip& c : place->clips) {
                times.push_back(c.start);
                times.push_back(c.end());
            }
        } else if (const auto* head = edit.as<MagicEdit::TrimHead>()) {
            times.insert(times.end(), {head->from, head->to});
        } else if (const auto* tail = edit.as<MagicEdit::TrimTail>()) {
            times.insert(times.end(), {tail->from, tail->to});
        } else if (const auto* move = edit.as<MagicEdit::Move>()) {
            times.insert(times.end(), {move->from, move->to});
        } else if (const auto* blade = edit.as<MagicEdit::Blade>()) {
            times.push_back(blade->at);
        } else {
            for (const Uuid& id : edit.clipIDs()) clipSpan(id);
        }
    }
    if (times.empty()) return;
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    const TimelineViewState& view = model.view();
    const double pps = view.pps(), scrollX = view.scrollX(), width = view.viewWidth();
    // Without a positive scale there is no visible range to compare with, and the divisions below
    // would be meaningless.
    if (!(pps > 0)) return;
    const double visibleStart = scrollX / pps, visibleEnd = (scrollX + width) / pps;
    // The view stays put when the whole range is already visible.
    if (*lo >= visibleStart && *hi <= visibleEnd) return;
    // The range is too wide for the view, so it is zoomed to fit with a margin of 40 on both
    // sides. With a width of 1080 and edits from 10 to 60 seconds, the zoom is 1000 / 50 = 20 and
    // the scroll 20 * 10 - 40 = 160.
    if (*hi - *lo > visibleEnd - visibleStart) {
        const double zoom = (width - 80) / std::max(1.0, *hi - *lo);
        model.setViewport(zoom, zoom * *lo - 40);
    } else {
        // The range fits, so the zoom is kept and its start is put a fifth of the way across. At
        // 50 per second and a width of 1000, a start at 30 seconds scrolls to 1500 - 200 = 1300.
        model.setViewport(std::nullopt, *lo * pps - 0.2 * width);
    }
}

// --- Results ----------------------------------------------------------------------------------------

MCPContent MCPToolFrame::textContent(std::string text) { return {MCPToolRegistry::text(std::move(text))}; }

// The replace handler matters for names and other free text: dump would otherwise throw on bytes
// that aren't UTF-8.
MCPContent MCPToolFrame::jsonContent(const nlohmann::json& value) {
    // Objects keep their keys sorted; numbers that are not finite come out as null.
    return textContent(value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

nlohmann::json MCPToolFrame::plainNumber(double value) {
    // 3.0 becomes 3 and 2.5 stays as it is. The bound keeps the cast within the integer's range;
    // larger values stay doubles.
    if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9.0e15)
        return static_cast<std::int64_t>(value);
    return value;
}

double MCPToolFrame::roundedToThreeDecimals(double value) {
    if (!std::isfinite(value)) return value;
    // The largest double has 309 digits before the point, so with sign, point and three decimals
    // it still fits. to_chars and from_chars ignore the locale, so a decimal comma can't get in:
    // 0.04166 is written as "0.042" and read back as 0.042.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    double rounded = value;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

nlohmann::json MCPToolFrame::threeDecimals(double value) { return plainNumber(roundedToThreeDecimals(value)); }

void MCPToolFrame::writePlain(JsonWriter& out, double value) {
    // Keeps the output in step with plainNumber followed by jsonContent, where dump writes a
    // number that isn't finite as null.
    if (!std::isfinite(value))
        out.null();
    else if (std::trunc(value) == value && std::abs(value) < 9.0e15)
        out.value(static_cast<std::int64_t>(value));
    else
        out.value(value);
}

void MCPToolFrame::writeThreeDecimals(JsonWriter& out, double value) { writePlain(out, roundedToThreeDecimals(value)); }

void MCPToolFrame::writeText(JsonWriter& out, std::string_view text) {
    // Valid text is written straight from the view, without a copy; the replacement text is built
    // only when it is needed.
    if (isUTF8(text))
        out.value(text);
    else
        out.value(std::string_view(withReplacementCharacters(text)));
}

std::string MCPToolFrame::numberText(double value) { return trimmedFixedText(value, 3); }

}  // namespace lumivane

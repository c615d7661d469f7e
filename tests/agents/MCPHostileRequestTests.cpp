// Hostile and absurd requests against the tool server with the program's tools and a live editor: each
// gets its error, the editor goes on, and the project still saves and reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "agents/tools/MCPTools.h"
#include "model/SavedDocument.h"
#include "tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A running server with the program's tools and a small timeline of two picture and sound pairs
// for them to act on. The ids of the asset and of the two picture clips are kept, so that requests
// can name things that exist and fail only for the value under test. The seams are a member
// because the tools are registered with a pointer to them.
struct HostileServer {
    ServerFixture f;
    MCPToolSeams seams;
    Uuid asset, first, second;

    HostileServer() {
        MCPTools::registerAll(f.tools, &seams);
        Sketch s;
        asset = s.asset(MediaKind::video, 6, "beach");
        first = s.pair(asset, s.v(1), s.a(1), 0, 3).first;
        const auto [picture, sound] = s.pair(asset, s.v(1), s.a(1), 3, 3);
        second = picture;
        // Clips 2 and 3 are the second pair, as the first pair took 0 and 1. Their source starts
        // at 3 so that they carry on in the asset instead of repeating its beginning.
        s.project.clips.edit(2).sourceStart = 3;
        s.project.clips.edit(3).sourceStart = 3;
        f.editor->load(s.project, std::nullopt, false);
    }

    RawAnswer send(const std::string& body) {
        return sendAndRead(f.port(), post(f.port(), body, {bearer()}));
    }
};

// A tools/call body with the number written as given (the JSON writer has no form for some of them),
// alone or as the one element of a list.
std::string callWithNumber(const std::string& tool, nlohmann::json arguments, const std::string& key,
                           const std::string& number, bool inList = false) {
    // The placeholder is a string, so dump writes it with its quotes as four characters, and those
    // four are swapped for the raw number. With the key "time" and the number 1e400, "time":"@@"
    // becomes "time":1e400, or "time":[1e400] in a list. Only the first match is replaced, so no
    // other argument may hold the placeholder.
    arguments[key] = "@@";
    std::string body = nlohmann::json{{"jsonrpc", "2.0"}, {"id", 5}, {"method", "tools/call"},
                                      {"params", {{"name", tool}, {"arguments", arguments}}}}
                           .dump();
    body.replace(body.find("\"@@\""), 4, inList ? "[" + number + "]" : number);
    return body;
}

TEST(MCPHostileRequests, HugeTimesAreRefusedByEveryToolThatTakesOne) {
    HostileServer h;
    const Project before = h.f.editor->project();
    const std::string clip = h.first.string(), next = h.second.string(), asset = h.asset.string();
    // Each case gives the arguments a tool needs besides the number, and the key that takes the
    // number. Where a second time is present, as "in" next to "out", it is a valid one, so the
    // error has to name the key under test.
    const struct {
        std::string tool;
        nlohmann::json arguments;
        std::string key;
        bool inList = false;
    } cases[] = {
        {"set_marker", nlohmann::json::object(), "time"},
        {"set_in_out", nlohmann::json::object(), "in"},
        {"set_in_out", {{"in", 1}}, "out"},
        {"add_title", {{"text", "Hello"}}, "start"},
        {"add_title", {{"text", "Hello"}}, "duration"},
        {"add_solid", nlohmann::json::object(), "start"},
        {"add_solid", nlohmann::json::object(), "duration"},
        {"add_clip", {{"asset_id", asset}}, "start"},
        {"add_clip", {{"asset_id", asset}}, "duration"},
        {"add_clip", {{"asset_id", asset}}, "source_start"},
        {"move_clip", {{"clip_id", clip}}, "start"},
        {"duplicate_clip", {{"clip_id", clip}}, "start"},
        {"trim_clip", {{"clip_id", clip}}, "start"},
        {"trim_clip", {{"clip_id", clip}}, "end"},
        {"split_clip", {{"clip_id", clip}}, "at"},
        {"freeze_frame", {{"clip_id", clip}}, "at"},
        {"freeze_frame", {{"clip_id", clip}}, "seconds"},
        {"set_audio", {{"clip_id", clip}}, "fade_in"},
        {"set_audio", {{"clip_id", clip}}, "fade_out"},
        {"set_transition", {{"clip_id", next}}, "duration"},
        {"set_speed_ramp", {{"clip_id", clip}, {"speed", 2}}, "from"},
        {"set_speed_ramp", {{"clip_id", clip}, {"speed", 2}, {"from", 1}}, "ease"},
        {"set_transform", {{"clip_id", clip}, {"zoom", "in"}}, "zoom_seconds"},
        {"set_transform", {{"clip_id", clip}, {"zoom", "in"}}, "zoom_start"},
        {"playback", {{"action", "seek"}}, "time"},
        {"get_frame", nlohmann::json::object(), "time"},
        {"analyze_media", {{"asset_id", asset}}, "moment_length"},
        {"look_at_media", {{"asset_id", asset}}, "times", true},
    };
    for (const auto& c : cases) {
        // All four are numbers that JSON can carry, so they reach the tool and come back as a tool
        // result with isError, not as a JSON-RPC error. 1000001 is just past the limit, -1e308
        // tries the negative side and the last is the largest finite double.
        for (const std::string number : {"1e308", "-1e308", "1000001", "1.7976931348623157e308"}) {
            SCOPED_TRACE(c.tool + " " + c.key + " " + number);
            const auto answer = h.send(callWithNumber(c.tool, c.arguments, c.key, number, c.inList)).json();
            ASSERT_TRUE(answer.is_object());
            EXPECT_EQ(answer["result"]["isError"], true);
            EXPECT_EQ(answer["result"]["content"][0]["text"], c.key + " has to be within 1000000 seconds.");
        }
        // A number too large for a double is no JSON the server reads.
        const auto endless = h.send(callWithNumber(c.tool, c.arguments, c.key, "1e400", c.inList)).json();
        EXPECT_EQ(endless["error"]["code"], -32700) << c.tool;
    }
    EXPECT_EQ(h.f.editor->project(), before) << "nothing was changed";
    // Comparing projects would miss a refused edit that still left an undo step, and it says
    // nothing of the playhead, which the seek case could have moved.
    EXPECT_EQ(h.f.editor->history().undoStack().size(), 0u);
    EXPECT_GE(h.f.editor->playhead, 0);
    EXPECT_LE(h.f.editor->playhead, 1e6);

    // Times within reach still work, at the far end too, and the project saves and reads back.
    const auto marker = h.send(callWithNumber("set_marker", nlohmann::json::object(), "time", "999999")).json();
    EXPECT_EQ(marker["result"]["isError"], false) << marker.dump();
    // The solid starts at 999990 and lasts 10, so it ends at exactly 1000000 and must still be
    // accepted.
    const auto solid = h.send(callWithNumber("add_solid", {{"start", 999990}}, "duration", "10")).json();
    EXPECT_EQ(solid["result"]["isError"], false) << solid.dump();
    const auto saved = SavedDocument::write(h.f.editor->project(), SavedDocument::Style::document);
    ASSERT_TRUE(saved) << saved.error().message;
    const auto reopened = SavedDocument::read(*saved);
    ASSERT_TRUE(reopened) << reopened.error().message;
    EXPECT_EQ(reopened->markers->size(), 1u);
}

TEST(MCPHostileRequests, DeepNestingAndHugeTextsGetTheirErrorsAndTheEditorGoesOn) {
    HostileServer h;
    // The brackets are balanced, as in [[[]]] for a depth of 3, so depth is the only reason to
    // refuse the text.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto inArguments = [&](std::size_t depth) {
        return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"set_marker","arguments":{"time":1,"x":)" +
               nested(depth) + "}}}";
    };
    // The nesting is tried as the whole body and inside an otherwise good set_marker call, since a
    // limit that looked only at the outermost value would let the second kind through.
    for (const std::string& body : {nested(1000), nested(100000), inArguments(1000), inArguments(100000)}) {
        SCOPED_TRACE(body.size());
        const RawAnswer answer = h.send(body);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.json()["error"]["code"], -32700);
    }
    // Nesting within the limit is read as usual.
    const RawAnswer shallow = h.send(inArguments(100));
    // The arguments sit inside three objects, so this body is 103 levels deep. The call sets a
    // marker at 1, and the extra argument x does not make it fail.
    EXPECT_EQ(shallow.json()["result"]["isError"], false) << shallow.body.substr(0, 200);

    // A megabyte of id, name or track text comes back quoted only in part.
    const std::string huge(1 << 20, 'Z');
    // The opening is how the error text has to begin. The long text is sent as an id, as a track
    // and, in the last case, as the name of the tool itself.
    const struct {
        std::string tool;
        nlohmann::json arguments;
        std::string opening;
    } echoes[] = {
        {"add_clip", {{"asset_id", huge}}, "No library item with id ZZZ"},
        {"move_clip", {{"clip_id", huge}, {"start", 1}}, "No clip with id ZZZ"},
        {"add_title", {{"text", "Hi"}, {"track", huge}}, "ZZZ"},
        {"set_grade", {{"clip_ids", {huge}}, {"exposure", 1}}, "No clip with id ZZZ"},
        {"set_track", {{"track", huge}, {"muted", true}}, "There's no ZZZ"},
        {"set_marker", {{"marker_id", huge}}, "No marker ZZZ"},
        {huge, nlohmann::json::object(), "No tool called ZZZ"},
    };
    for (const auto& e : echoes) {
        SCOPED_TRACE(e.opening);
        const RawAnswer answer = h.send(toolCall(2, e.tool, e.arguments));
        const auto text = answer.json()["result"]["content"][0]["text"].get<std::string>();
        // With position 0, rfind can match only at the very start, so this checks a prefix without
        // searching the whole text.
        EXPECT_EQ(text.rfind(e.opening, 0), 0u) << text.substr(0, 80);
        EXPECT_LT(text.size(), 400u);
        // An ellipsis right after a Z shows that the quoted value itself was cut, and not the end
        // of the message.
        EXPECT_NE(text.find("Z\u2026"), std::string::npos);
        // The whole answer is bounded too, so the megabyte can't come back in some other field.
        EXPECT_LT(answer.bytes.size(), 2000u);
    }

    const auto project = h.send(toolCall(3, "get_project")).json();
    EXPECT_EQ(project["result"]["isError"], false);
    const auto saved = SavedDocument::write(h.f.editor->project(), SavedDocument::Style::document);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(SavedDocument::read(*saved));
}

}  // namespace
}  // namespace lumivane

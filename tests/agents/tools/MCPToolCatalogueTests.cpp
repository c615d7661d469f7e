// The catalogue of the 43 tools, as "tools/list" gives it.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "agents/MCPServer.h"
#include "agents/tools/MCPToolCatalogue.h"
#include "agents/tools/MCPTools.h"

namespace lumivane {
namespace {

// The set holds this object's own keys, not those of nested ones. Comparing it with an expected
// set fails on a missing key as well as on an extra one, and the order plays no part.
std::set<std::string> keysOf(const nlohmann::json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.insert(key);
    return keys;
}

// Every key of every object anywhere in the value.
void collectKeys(const nlohmann::json& value, std::set<std::string>& keys) {
    // A text, number, boolean or null passes neither test and ends the recursion. An array adds no
    // key itself, but the objects inside it are searched too.
    if (value.is_object())
        for (const auto& [key, inner] : value.items()) {
            keys.insert(key);
            collectKeys(inner, keys);
        }
    if (value.is_array())
        for (const auto& inner : value) collectKeys(inner, keys);
}

// The expected sets and totals below are exact, so a tool or property that is added, removed or
// changed in kind has to be entered here as well.
TEST(MCPToolCatalogue, FortyThreeEntriesInOrderWithTheirShapes) {
    const nlohmann::json list = MCPToolCatalogue::toolList();
    // The assertion stops the test on a wrong count, before the fixed positions up to 42 are read
    // from a const array, where an index past the end is undefined.
    ASSERT_EQ(list.size(), 43u);
    EXPECT_EQ(list[0]["name"], "get_project");
    // Positions 27 and 28 lie on either side of the place where the entries of toolListMore()
    // begin: 43 - 15 = 28, so its first entry must be list[28].
    EXPECT_EQ(list[27]["name"], "save_project");
    EXPECT_EQ(list[28]["name"], "export");
    EXPECT_EQ(list[42]["name"], "set_solid_color");
    EXPECT_EQ(MCPToolCatalogue::toolListMore().size(), 15u);
    EXPECT_EQ(MCPToolCatalogue::toolListMore()[0], list[28]);

    const std::set<std::string> entryKeys{"name", "title", "description", "inputSchema", "annotations"};
    // "required" has to be present even for a tool that needs no argument; such a tool carries an
    // empty list, which is gathered in emptyRequired.
    const std::set<std::string> schemaKeys{"type", "properties", "required"};
    const std::set<std::string> hintKeys{"readOnlyHint", "destructiveHint", "openWorldHint"};
    std::set<std::string> readOnly, emptyRequired, undescribed;
    std::map<std::string, int> types;
    int properties = 0;
    for (const auto& entry : list) {
        const std::string name = entry["name"];
        EXPECT_EQ(keysOf(entry), entryKeys) << name;
        EXPECT_EQ(keysOf(entry["inputSchema"]), schemaKeys) << name;
        EXPECT_EQ(entry["inputSchema"]["type"], "object");
        EXPECT_EQ(keysOf(entry["annotations"]), hintKeys) << name;
        EXPECT_EQ(entry["annotations"]["destructiveHint"], false) << name;
        EXPECT_EQ(entry["annotations"]["openWorldHint"], false) << name;
        if (entry["annotations"]["readOnlyHint"] == true) readOnly.insert(name);
        if (entry["inputSchema"]["required"].empty()) emptyRequired.insert(name);
        // A required name that is missing from the properties would ask a client for an argument
        // the schema doesn't describe.
        for (const auto& required : entry["inputSchema"]["required"])
            EXPECT_TRUE(entry["inputSchema"]["properties"].contains(required)) << name << " " << required;
        for (const auto& [property, schema] : entry["inputSchema"]["properties"].items()) {
            ++properties;
            // This counts a tool's top-level properties; fields inside an array's items, such as
            // those of set_captions.edit, are not in the totals.
            ++types[schema["type"]];
            // The tool's name is part of the entry because tools share property names: clip_ids
            // occurs in both delete_clips and set_grade.
            if (!schema.contains("description")) undescribed.insert(name + "." + property);
        }
        EXPECT_EQ(entry["description"].get<std::string>().find("this Mac"), std::string::npos) << name;
    }
    EXPECT_EQ(readOnly, (std::set<std::string>{"get_project", "list_media", "analyze_media", "get_transcript",
                                               "look_at_media", "get_frame", "list_looks", "export_status",
                                               "search_media"}));
    EXPECT_EQ(emptyRequired, (std::set<std::string>{"get_project", "list_media", "list_looks", "auto_edit", "save_project",
                                                    "export_status", "get_frame", "set_captions", "set_sequence", "export",
                                                    "search_media", "set_marker", "delete_markers", "set_in_out",
                                                    "add_solid"}));
    // The two totals check each other: 51 + 53 + 4 + 18 + 7 = 133.
    EXPECT_EQ(properties, 133);
    EXPECT_EQ(types, (std::map<std::string, int>{{"string", 51}, {"number", 53}, {"integer", 4}, {"boolean", 18}, {"array", 7}}));
    EXPECT_EQ(undescribed,
              (std::set<std::string>{"delete_clips.clip_ids", "set_grade.clip_ids", "set_transition.kind", "add_track.kind",
                                     "set_sequence.width", "set_sequence.height", "playback.action", "history.action",
                                     "export.codec", "export.quality", "set_marker.color", "delete_markers.marker_ids",
                                     "set_title_style.bold", "set_track.locked"}));

    // No schema states a limit or a default: the handlers apply them.
    std::set<std::string> allKeys;
    // The keys gathered include the names of the tools' properties beside the schema keywords, so
    // an argument named "default" would fail this check too.
    collectKeys(list, allKeys);
    for (const char* limit : {"minimum", "maximum", "default", "maxItems", "minItems"}) EXPECT_FALSE(allKeys.count(limit)) << limit;
}

TEST(MCPToolCatalogue, TextsAndTheTintsOfMarkers) {
    std::map<std::string, nlohmann::json> byName;
    // Looking entries up by name keeps these checks independent of the order. The map isn't const,
    // so an unknown name gives a null value and a failed comparison, not an exception.
    for (const auto& entry : MCPToolCatalogue::toolList()) byName[entry["name"]] = entry;
    // JSON arrays compare in order, so the tints must stand in this sequence.
    EXPECT_EQ(byName["set_marker"]["inputSchema"]["properties"]["color"]["enum"],
              nlohmann::json({"white", "yellow", "green", "blue", "purple", "red"}));
    EXPECT_EQ(byName["add_clip"]["inputSchema"]["properties"]["track"]["description"],
              "V1, V2\u2026 for video and photos; A1, A2\u2026 for audio (default V1 or A1).");
    EXPECT_EQ(byName["set_speed_ramp"]["inputSchema"]["properties"]["speed"]["description"],
              "The speed from `from` to `to`, 0.05...100 (1 is normal).");
    EXPECT_EQ(byName["set_title_style"]["inputSchema"]["properties"]["font"]["description"],
              "A font family installed on this computer, or \"System\".");
    // Two plain strings in braces make a JSON array here, while the nested pair on the next line
    // makes an object with the key "type".
    EXPECT_EQ(byName["set_captions"]["inputSchema"]["properties"]["edit"]["items"]["required"], nlohmann::json({"at", "text"}));
    EXPECT_EQ(byName["look_at_media"]["inputSchema"]["properties"]["times"]["items"], nlohmann::json({{"type", "number"}}));
    EXPECT_EQ(byName["history"]["title"], "Undo or redo");
    EXPECT_EQ(byName["get_project"]["description"],
              "The sequence (size, frame rate, length), tracks, and every clip with its id, track, times, source, grade, "
              "sound and transition.");
}

TEST(MCPToolCatalogue, ToolsListAnswersWithTheRegisteredCatalogue) {
    MCPToolRegistry registry;
    MCPTools::registerAll(registry);
    // The request goes straight to the method handler with a registry filled just above, so no
    // server or connection takes part.
    const auto answer = MCPServer::handleRPCMethod({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}}, registry);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["result"]["tools"], MCPToolCatalogue::toolList());
    // With "tools" as the sole key there is no nextCursor: the client gets the whole catalogue as
    // one page.
    EXPECT_EQ(keysOf((*answer)["result"]), std::set<std::string>{"tools"});
}

}  // namespace
}  // namespace lumivane

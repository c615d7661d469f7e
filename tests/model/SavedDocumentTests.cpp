/*
 * Writes sample projects to JSON and reads them back, checking that values survive and that a
 * refusal names the key at fault. Tests that break a document start from the full sample project,
 * either editing its parsed JSON and dumping it again or, where a JSON value can't hold the broken
 * text, splicing raw text into the dumped bytes. Both ways end in SavedDocument::read, so the
 * reader always sees plain bytes. The rest cover the two writing styles, numbers that can't be
 * written and reading a single track.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ProjectSamples.h"
#include "model/SavedDocument.h"

namespace lumivane {
namespace {

using nlohmann::json;
using Style = SavedDocument::Style;

// Gives a test a tree in which it can change one key; readJson turns the tree back into text, so
// the edit passes through the whole reader.
json documentJson(const Project& p) {
    auto bytes = SavedDocument::write(p, Style::document);
    EXPECT_TRUE(bytes.ok());
    return json::parse(*bytes);
}

Result<Project> readJson(const json& j) { return SavedDocument::read(j.dump()); }

// This is only as strong as the sample: a field that fullProject leaves at its default would pass
// even if the writer dropped it, so a new field needs a value there that differs from the default.
TEST(SavedDocument, EveryFieldSurvivesARoundTripInBothStyles) {
    const Project p = testing::fullProject();
    for (Style style : {Style::document, Style::compact}) {
        auto bytes = SavedDocument::write(p, style);
        ASSERT_TRUE(bytes.ok()) << bytes.error().message;
        auto back = SavedDocument::read(*bytes);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(*back, p);
        // Equal by value, not because anything is shared.
        EXPECT_FALSE(back->clips.sharesStorageWith(p.clips));
    }
}

TEST(SavedDocument, NilAndEmptyListsStayApart) {
    Project nil;
    Project empty;
    empty.markers.emplace();
    empty.magicHistory.emplace();
    empty.folders.emplace();
    empty.hiddenMedia.emplace();
    empty.captionFixes.emplace();
    json written = documentJson(empty);
    // An empty list is written as an empty array, and captionFixes, being keyed, as an empty
    // object; a list that is not set leaves its key out. That difference is what lets the reader
    // tell the two apart.
    EXPECT_EQ(written["project"]["markers"], json::array());
    EXPECT_EQ(written["project"]["captionFixes"], json::object());
    EXPECT_FALSE(documentJson(nil)["project"].contains("markers"));
    for (const Project& p : {nil, empty}) {
        auto back = SavedDocument::read(*SavedDocument::write(p, Style::document));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, p);
    }
}

TEST(SavedDocument, DocumentStyleIsSortedAndPrettyCompactStyleIsNeither) {
    Project p;
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = "/m/a.mov";
    asset.name = "a";
    p.assets.push_back(asset);
    Clip c = testing::plainClip(p.videoTracks[0].id, 0, 5);
    c.assetID = asset.id;
    p.clips.push_back(c);
    p.markers = SharedList<Marker>{Marker{Uuid::random(), 3, "m", Marker::Tint::yellow}};

    auto document = *SavedDocument::write(p, Style::document);
    json parsed = json::parse(document);
    // The json type keeps object keys sorted itself, so this loop shows which keys were written,
    // with unset optional ones left out, but not their order. The order has to be checked on the
    // raw text, as the find calls below do.
    std::vector<std::string> keys;
    for (auto& [k, v] : parsed["project"].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"assets", "audioTracks", "clips", "fps", "height", "markers",
                                              "settingsLocked", "videoTracks", "width"}));
    EXPECT_NE(document.find('\n'), std::string::npos);
    EXPECT_LT(document.find("\"project\""), document.find("\"version\""));
    EXPECT_LT(document.find("\"assetID\""), document.find("\"color\""));
    EXPECT_EQ(parsed["version"], 1);

    auto compact = *SavedDocument::write(p, Style::compact);
    EXPECT_EQ(compact.find('\n'), std::string::npos);
    EXPECT_EQ(compact.find(": "), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Width, height and fps come first here, which sorted keys would not give.
    EXPECT_EQ(compact.rfind("{\"project\":{\"width\":1920,\"height\":1080,\"fps\":30", 0), 0u);
    // The search for the next two keys begins at the clip's trackID, so a "kind" written earlier,
    // such as a track's, is not picked up. Finding kind before assetID shows again that the keys
    // are not sorted.
    auto trackID = compact.find("\"trackID\"");
    EXPECT_LT(compact.find("\"kind\"", trackID), compact.find("\"assetID\"", trackID));
}

TEST(SavedDocument, VersionIsRequiredAsAnIntegerButNotUsed) {
    const Project p = testing::fullProject();
    json base = documentJson(p);
    // Any integer gives the same project, even 0 or a negative one, so a reader must not branch on
    // the version or refuse a newer one. Null, text and a fraction are refused, as is a missing
    // key.
    for (json version : {json(2), json(0), json(-5), json(1)}) {
        json j = base;
        j["version"] = version;
        auto back = readJson(j);
        ASSERT_TRUE(back.ok()) << version;
        EXPECT_EQ(*back, p);
    }
    for (json version : {json(nullptr), json("1"), json(1.5)}) {
        json j = base;
        j["version"] = version;
        auto back = readJson(j);
        ASSERT_FALSE(back.ok()) << version;
        EXPECT_NE(back.error().message.find("version"), std::string::npos) << back.error().message;
    }
    json j = base;
    j.erase("version");
    EXPECT_FALSE(readJson(j).ok());
}

// Each case breaks one key; the whole document is refused and the error names the key path.
TEST(SavedDocument, RefusesABrokenDocumentNamingTheKey) {
    const json base = documentJson(testing::fullProject());
    struct Case {
        const char* path;
        std::function<void(json&)> breakIt;
    };
    // The cases cover missing keys, null for a required value, wrong types and unknown names.
    // Matching is strict: 1 is not a boolean, true is not a number, "1.25" is not converted, and
    // "Yellow" is refused because case counts. List positions in a path count from 0.
    const Case cases[] = {
        {"project.clips[0].speed", [](json& j) { j["project"]["clips"][0].erase("speed"); }},
        {"project.clips[1].speed", [](json& j) { j["project"]["clips"][1]["speed"] = nullptr; }},
        {"project.clips[0].kind", [](json& j) { j["project"]["clips"][0]["kind"] = "movie"; }},
        {"project.clips[0].transform.zoom.mode",
         [](json& j) { j["project"]["clips"][0]["transform"]["zoom"]["mode"] = "zoomIn"; }},
        {"project.clips[1].text.fontName", [](json& j) { j["project"]["clips"][1]["text"].erase("fontName"); }},
        {"project.videoTracks[0].id", [](json& j) { j["project"]["videoTracks"][0]["id"] = "not-a-uuid"; }},
        {"project.clips[0].start", [](json& j) { j["project"]["clips"][0]["start"] = "1.25"; }},
        {"project.width", [](json& j) { j["project"]["width"] = 1920.5; }},
        {"project.settingsLocked", [](json& j) { j["project"]["settingsLocked"] = 1; }},
        {"project.assets[0].bookmark", [](json& j) { j["project"]["assets"][0]["bookmark"] = "AA*="; }},
        {"project.markers[0].tint", [](json& j) { j["project"]["markers"][0]["tint"] = "Yellow"; }},
        {"project.clips", [](json& j) { j["project"]["clips"] = json::object(); }},
        {"project.audioTracks[1].kind", [](json& j) { j["project"]["audioTracks"][1].erase("kind"); }},
        {"project.magicHistory[0].date", [](json& j) { j["project"]["magicHistory"][0]["date"] = "today"; }},
        {"project.captions.style.size", [](json& j) { j["project"]["captions"]["style"]["size"] = true; }},
        {"project.captionFixes", [](json& j) { j["project"]["captionFixes"] = json::object({{"nope", json::array()}}); }},
        {"project.clips[0].grade.shadows.x", [](json& j) { j["project"]["clips"][0]["grade"]["shadows"].erase("x"); }},
        {"project", [](json& j) { j.erase("project"); }},
    };
    for (const auto& c : cases) {
        // Each case breaks a fresh copy, so an earlier break can't be the one that gets reported.
        json j = base;
        c.breakIt(j);
        auto result = readJson(j);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_NE(result.error().message.find(c.path), std::string::npos) << c.path << ": " << result.error().message;
        EXPECT_EQ(result.error().kind, ErrorKind::badInput);
    }
}

TEST(SavedDocument, RefusesWhatIsNotADocument) {
    // Some of these are valid JSON of the wrong shape: a list or a number at the top, a list as
    // the project, or a project without its required keys. The last holds a number too large for a
    // double.
    for (const char* text : {"", "{", "[]", "42", "{\"version\":1,\"project\":[]}", "{\"version\":1,\"project\":{}}",
                             "{\"version\":1,\"project\":{\"width\":1e400}}"}) {
        EXPECT_FALSE(SavedDocument::read(text).ok()) << text;
    }
}

// The bytes of a document with `value` (raw JSON text) in place of the key `key` of the project.
std::string withProjectValue(const std::string& key, const std::string& value) {
    json j = documentJson(testing::fullProject());
    // A json value can't carry text such as 1e-400 or unclosed brackets unchanged, so a marker
    // string goes in first and its four characters, quotes included, are swapped for the raw text
    // after dumping. The first match is replaced, so the marker must not occur elsewhere in the
    // sample.
    j["project"][key] = "@@";
    std::string text = j.dump();
    text.replace(text.find("\"@@\""), 4, value);
    return text;
}

TEST(SavedDocument, RefusesNestingTooDeepNamingTheKey) {
    // A small file, far deeper than a recursive reader's stack allows, under a key the format doesn't know.
    const std::string deep = std::string(130000, '[') + std::string(130000, ']');
    struct Case {
        std::string text;
        const char* path;
    };
    // withProjectValue reaches only keys directly under the project, so the case inside a clip
    // does the same swap by hand.
    json clipJunk = documentJson(testing::fullProject());
    clipJunk["project"]["clips"][1]["junk"] = "@@";
    std::string clipText = clipJunk.dump();
    clipText.replace(clipText.find("\"@@\""), 4, deep);
    // The depth limit holds even for keys that would otherwise be ignored. The third case also has
    // an empty project, and the last never closes its brackets, yet the error must still name the
    // key that nests too deep.
    const Case cases[] = {
        {withProjectValue("junk", deep), "project.junk"},
        {clipText, "project.clips[1].junk"},
        {"{\"version\":1,\"future\":" + deep + ",\"project\":{}}", "future"},
        {withProjectValue("junk", std::string(130000, '[')), "project.junk"},  // cut short as well
    };
    for (const auto& c : cases) {
        auto result = SavedDocument::read(c.text);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error().kind, ErrorKind::badInput);
        // The full stop after the path makes the match exact at its end: a message that went on
        // into the nesting, as in project.junk[0], would not pass.
        EXPECT_NE(result.error().message.find(std::string(c.path) + "."), std::string::npos) << result.error().message;
    }
    // Nesting within the limit is still read and ignored.
    auto shallow = SavedDocument::read(withProjectValue("junk", std::string(400, '[') + std::string(400, ']')));
    ASSERT_TRUE(shallow.ok()) << shallow.error().message;
    EXPECT_EQ(shallow->width, testing::fullProject().width);
}

TEST(SavedDocument, ReadsNumbersAsJsonHasThemAndRefusesThoseOutOfRange) {
    const std::string zeros(400, '0');
    struct Case {
        std::string text;
        std::optional<double> reads;  // none: refused naming project.inPoint
    };
    // Digits and exponent have to be weighed together, as neither alone tells whether a number
    // fits. A 1 in the 401st decimal place is 1e-401, which reads as zero, but with e700 it is
    // 1e299, an ordinary double. Exponents too long for a 64-bit integer must still come out as
    // zero or as too large, by their sign.
    const Case cases[] = {
        {"1" + zeros + "e-10", std::nullopt},  // 1e390 written long: too large, not zero
        {"0." + zeros + "1", 0.0},             // smaller than any double: zero
        {"-0." + zeros + "1", -0.0},
        {"1e-400", 0.0},
        {"1e-99999999999999999999999", 0.0},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1e99999999999999999999999", std::nullopt},
        {"0.0000000000000000000000000000000000000000" + zeros + "1e800", std::nullopt},  // 1e359
        {"0." + zeros + "1e700", 1e299},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9e-324", 4.9e-324},
        {zeros.substr(0, 1) + ".5", 0.5},
        {"12.5e-1", 1.25},
    };
    for (const auto& c : cases) {
        auto result = SavedDocument::read(withProjectValue("inPoint", c.text));
        if (c.reads) {
            ASSERT_TRUE(result.ok()) << c.text.substr(0, 40) << ": " << result.error().message;
            EXPECT_EQ(*result->inPoint, *c.reads) << c.text.substr(0, 40);
            // 0.0 and -0.0 compare equal, so the sign of zero needs a check of its own.
            EXPECT_EQ(std::signbit(*result->inPoint), std::signbit(*c.reads)) << c.text.substr(0, 40);
        } else {
            ASSERT_FALSE(result.ok()) << c.text.substr(0, 40);
            EXPECT_NE(result.error().message.find("project.inPoint."), std::string::npos) << result.error().message;
        }
    }
    // Integers: exact, with an integral fraction or exponent; nothing past 64 bits.
    for (const std::string& text :
         std::vector<std::string>{"1e390", "9223372036854775808", "1" + zeros, "0." + zeros + "1", "-9.3e18"}) {
        // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, and -9.3e18
        // lies below the lowest one. The tiny fraction, 1e-401, would become 0 as a double, but it
        // is not a whole number and is refused as such.
        auto result = SavedDocument::read(withProjectValue("width", text));
        ASSERT_FALSE(result.ok()) << text.substr(0, 40);
        EXPECT_NE(result.error().message.find("project.width."), std::string::npos) << result.error().message;
    }
    auto exponent = SavedDocument::read(withProjectValue("width", "1.92e3"));
    ASSERT_TRUE(exponent.ok()) << exponent.error().message;
    EXPECT_EQ(exponent->width, 1920);
}

TEST(SavedDocument, RefusesFrameSettingsTheEditorDoesNotAllowNamingTheKey) {
    struct Case {
        const char* key;
        std::string value;
        bool reads;
    };
    // The pairs pin the limits from both sides: width 15 is refused and 16 read, height 8192 read
    // and 8193 refused, fps 120 read and 121 refused. Width 9223372036854775807 fits in 64 bits,
    // so it is the range check that has to refuse it. For fps the lower limit lies above 23.9 and
    // no higher than 23.976, and values between the common rates, such as 27.5, are allowed.
    const Case cases[] = {
        {"width", "-5", false}, {"width", "9223372036854775807", false}, {"width", "0", false},
        {"width", "15", false}, {"height", "8193", false}, {"fps", "0", false},
        {"fps", "-30", false},  {"fps", "1e300", false},   {"fps", "121", false},
        {"fps", "23.9", false},
        {"width", "16", true},  {"height", "8192", true},  {"fps", "23.976", true},
        {"fps", "120", true},   {"fps", "27.5", true},
    };
    for (const auto& c : cases) {
        auto result = SavedDocument::read(withProjectValue(c.key, c.value));
        EXPECT_EQ(result.ok(), c.reads) << c.key << " " << c.value;
        if (!result.ok()) {
            EXPECT_NE(result.error().message.find(std::string("project.") + c.key + "."), std::string::npos)
                << result.error().message;
        }
    }
}

TEST(SavedDocument, ReadsWhatTheFormatLeavesOpen) {
    const Project p = testing::fullProject();
    json j = documentJson(p);
    // A track with only its id and kind takes the new-track defaults.
    j["project"]["videoTracks"][0] = {{"id", p.videoTracks[0].id.string()}, {"kind", "video"}};
    // A null optional reads as none; an integral number with a fraction part is an integer.
    j["project"]["clips"][0]["fadeInCurve"] = nullptr;
    j["project"]["width"] = 3840.0;
    // Unknown keys at any level are ignored.
    j["futureKey"] = 7;
    j["project"]["futureKey"] = {1, 2};
    j["project"]["clips"][0]["text"]["dropShadow"] = true;
    // Lower-case UUIDs are read.
    std::string lower = p.clips[0].id.string();
    for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
    j["project"]["clips"][0]["id"] = lower;
    // Caption style keys are all optional.
    j["project"]["captions"]["style"] = json::object({{"size", 30}});

    auto back = readJson(j);
    ASSERT_TRUE(back.ok()) << back.error().message;
    const Track& t = back->videoTracks[0];
    EXPECT_EQ(t.id, p.videoTracks[0].id);
    EXPECT_FALSE(t.hidden || t.muted || t.solo || t.locked || t.duckUnder);
    EXPECT_EQ(t.gainDB, 0);
    EXPECT_EQ(t.duckDB, -12);
    EXPECT_FALSE(back->clips[0].fadeInCurve);
    EXPECT_EQ(back->clips[0].id, p.clips[0].id);
    EXPECT_EQ(back->width, 3840);
    // Only size was in the file, so every other style field must equal that of a default
    // CaptionStyle.
    CaptionStyle expected;
    expected.size = 30;
    EXPECT_EQ(back->captions->style, expected);

    // Unknown keys are dropped on reading, not carried along, so saving again loses them.
    std::string again = *SavedDocument::write(*back, Style::document);
    EXPECT_EQ(again.find("futureKey"), std::string::npos);
    EXPECT_EQ(again.find("dropShadow"), std::string::npos);
}

TEST(SavedDocument, ReadsCaptionFixesInBothForms) {
    const Project p = testing::fullProject();
    json j = documentJson(p);
    // The second form is one flat list in which each id is followed by its fixes: [id, fixes, id,
    // fixes].
    json alternating = json::array();
    for (auto& [key, fixes] : j["project"]["captionFixes"].items()) {
        alternating.push_back(key);
        alternating.push_back(fixes);
    }
    j["project"]["captionFixes"] = alternating;
    auto back = readJson(j);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, p);

    // Erasing entry 1 removes the first id's fixes and leaves an odd number of entries, which
    // can't be paired up.
    j["project"]["captionFixes"].erase(1);  // an id without its fixes
    EXPECT_FALSE(readJson(j).ok());
}

TEST(SavedDocument, RefusesToWriteNumbersThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* path;
        std::function<void(Project&)> spoil;
    };
    // JSON has no way to write NaN or infinity, so the write fails and names the field. The cases
    // reach into an optional, a nested struct and a date, because a check of top-level numbers
    // alone would miss them.
    const Case cases[] = {
        {"project.clips[0].gainDB", [&](Project& p) { p.clips.edit(0).gainDB = nan; }},
        {"project.outPoint", [&](Project& p) { p.outPoint = inf; }},
        {"project.clips[0].transform.zoom.p3", [&](Project& p) { p.clips.edit(0).transform->zoom->p3 = -inf; }},
        {"project.magicHistory[0].date", [&](Project& p) { p.magicHistory->edit(0).date.sinceReferenceDate = nan; }},
    };
    for (const auto& c : cases) {
        Project p = testing::fullProject();
        c.spoil(p);
        for (Style style : {Style::document, Style::compact}) {
            auto result = SavedDocument::write(p, style);
            ASSERT_FALSE(result.ok()) << c.path;
            EXPECT_NE(result.error().message.find(c.path), std::string::npos) << result.error().message;
        }
        // The same search can be run without writing anything; it gives the path of the number, or
        // nothing when all are finite, as the last check shows.
        const auto where = SavedDocument::nonFiniteNumber(p);
        ASSERT_TRUE(where) << c.path;
        EXPECT_NE(where->find(c.path), std::string::npos) << *where;
    }
    EXPECT_EQ(SavedDocument::nonFiniteNumber(testing::fullProject()), std::nullopt);
}

TEST(SavedDocument, OneTrackReadsAsTheFileReadsItsTracks) {
    // Written before solo, lock and ducking existed: those take their defaults.
    const std::string old =
        R"({"id":"6F1D8C64-1B2E-4C38-9A6E-0B9C1F6A1B2C","kind":"audio","hidden":false,"muted":false,"gainDB":0})";
    const auto track = SavedDocument::readTrack(old);
    ASSERT_TRUE(track.ok()) << track.error().message;
    EXPECT_EQ(track->kind, TrackKind::audio);
    EXPECT_EQ(track->id, *Uuid::parse("6F1D8C64-1B2E-4C38-9A6E-0B9C1F6A1B2C"));
    EXPECT_FALSE(track->solo);
    EXPECT_FALSE(track->locked);
    EXPECT_EQ(track->duckDB, Track{}.duckDB);

    std::string soloed = old;
    // Inserting at size() - 1 puts the new key just before the closing brace.
    soloed.insert(soloed.size() - 1, R"(,"solo":true)");
    const auto solo = SavedDocument::readTrack(soloed);
    ASSERT_TRUE(solo.ok());
    EXPECT_TRUE(solo->solo);

    // Each track of a written project reads back the same on its own.
    const Project project = testing::fullProject();
    const json written = documentJson(project);
    ASSERT_FALSE(project.audioTracks.empty());
    EXPECT_EQ(*SavedDocument::readTrack(written["project"]["audioTracks"][0].dump()), project.audioTracks[0]);

    struct Refused {
        std::string text;
        std::string message;
    };
    // Read on its own, a track has paths that start at "track" instead of "project". An empty
    // message here means only the refusal is checked: the second text has something left over
    // after a complete object.
    for (const Refused& r : {Refused{R"({"kind":"audio"})", "Missing required key at track.id."},
                             Refused{R"({"id":"6F1D8C64-1B2E-4C38-9A6E-0B9C1F6A1B2C","kind":"audio"} x)", ""},
                             Refused{"[]", "Expected an object, found an array at track."}}) {
        const auto refused = SavedDocument::readTrack(r.text);
        ASSERT_FALSE(refused.ok()) << r.text;
        if (!r.message.empty()) {
            EXPECT_EQ(refused.error().message, r.message) << r.text;
        }
    }
}

}  // namespace
}  // namespace lumivane

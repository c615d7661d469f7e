#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ProjectSamples.h"
#include "model/SavedDocument.h"

namespace lumivane {
namespace {

using nlohmann::json;
using Style = SavedDocument::Style;

json documentJson(const Project& p) {
    auto bytes = SavedDocument::write(p, Style::document);
    EXPECT_TRUE(bytes.ok());
    return json::parse(*bytes);
}

Result<Project> readJson(const json& j) { return SavedDocument::read(j.dump()); }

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
    EXPECT_EQ(compact.rfind("{\"project\":{\"width\":1920,\"height\":1080,\"fps\":30", 0), 0u);
    auto trackID = compact.find("\"trackID\"");
    EXPECT_LT(compact.find("\"kind\"", trackID), compact.find("\"assetID\"", trackID));
}

TEST(SavedDocument, VersionIsRequiredAsAnIntegerButNotUsed) {
    const Project p = testing::fullProject();
    json base = documentJson(p);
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
        json j = base;
        c.breakIt(j);
        auto result = readJson(j);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_NE(result.error().message.find(c.path), std::string::npos) << c.path << ": " << result.error().message;
        EXPECT_EQ(result.error().kind, ErrorKind::badInput);
    }
}

TEST(SavedDocument, RefusesWhatIsNotADocument) {
    for (const char* text : {"", "{", "[]", "42", "{\"version\":1,\"project\":[]}", "{\"version\":1,\"project\":{}}",
                             "{\"version\":1,\"project\":{\"width\":1e400}}"}) {
        EXPECT_FALSE(SavedDocument::read(text).ok()) << text;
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
    CaptionStyle expected;
    expected.size = 30;
    EXPECT_EQ(back->captions->style, expected);

    std::string again = *SavedDocument::write(*back, Style::document);
    EXPECT_EQ(again.find("futureKey"), std::string::npos);
    EXPECT_EQ(again.find("dropShadow"), std::string::npos);
}

TEST(SavedDocument, ReadsCaptionFixesInBothForms) {
    const Project p = testing::fullProject();
    json j = documentJson(p);
    json alternating = json::array();
    for (auto& [key, fixes] : j["project"]["captionFixes"].items()) {
        alternating.push_back(key);
        alternating.push_back(fixes);
    }
    j["project"]["captionFixes"] = alternating;
    auto back = readJson(j);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, p);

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
    }
}

}  // namespace
}  // namespace lumivane

/*
 * Checks the MCPToolPieces helpers on small hand-built inputs: snapping frame rates, choosing a
 * track, looking things up by time, id or name, and shaping lists and JSON for answers. Each test
 * builds its own values, so they share no state and may run in any order. Where a helper can find
 * nothing, a result that tests false is checked beside a matching case.
 */
#include <gtest/gtest.h>

#include "agents/MCPToolPieces.h"

namespace lumivane {
namespace {

using P = MCPToolPieces;

TEST(MCPToolPieces, FrameRatesSnapToTheUsualOnes) {
    // Pairs of input and expected rate. 59.9 goes to 59.94 (0.04 away) and not to 60 (0.1 away),
    // while 1 and 0.5 become 30 and not the lower 24. No rate in gives no rate out.
    const std::vector<std::pair<std::optional<double>, std::optional<double>>> cases{
        {29, 29.97}, {24.5, 24}, {1, 30}, {0.5, 30}, {1000, 120}, {59.9, 59.94}, {std::nullopt, std::nullopt}};
    for (const auto& [given, snapped] : cases) EXPECT_EQ(P::setSequence(given), snapped) << given.value_or(-1);
}

TEST(MCPToolPieces, TracksForTitlesAndSolids) {
    Project project;
    // The test counts on a new Project already holding two video tracks, so this one lands at
    // index 2.
    project.videoTracks.push_back(Track::make(TrackKind::video));  // V3
    const auto tracks = project.videoTracks.values();
    Clip onV2;
    onV2.id = Uuid::random();
    onV2.trackID = tracks[1].id;
    // The clip fills 2 to 5 on V2. A title over 4 to 5 must move up to V3, but one starting at 5
    // or ending at 2 only touches it and fits.
    onV2.start = 2;
    onV2.duration = 3;
    project.clips.push_back(onV2);

    const std::vector<Track> above(tracks.begin() + 1, tracks.end());
    EXPECT_EQ(P::addTitle(above, project, 4, 1)->id, tracks[2].id) << "V2 is taken there";
    EXPECT_EQ(P::addTitle(above, project, 5, 1)->id, tracks[1].id) << "touching is no overlap";
    EXPECT_EQ(P::addTitle(above, project, 0, 2)->id, tracks[1].id);

    std::vector<Track> locked = tracks;
    // Nothing lies on this track, so only its lock can rule it out.
    locked[0].locked = true;
    EXPECT_EQ(P::addSolid(locked, project, 0, 1)->id, tracks[1].id) << "never on a locked track, even an empty one";
    for (auto& t : locked) t.locked = true;
    EXPECT_FALSE(P::addSolid(locked, project, 0, 1));
}

TEST(MCPToolPieces, CaptionBlocksMarkersFontsAndIds) {
    CaptionBlock first;
    first.start = 1;
    first.end = 2;
    CaptionBlock second;
    second.start = 3;
    second.end = 4;
    EXPECT_EQ(P::captionBlockAt({first, second}, 3)->start, 3);
    EXPECT_FALSE(P::captionBlockAt({first, second}, 2.5));
    // 2.3 is 0.3 past the block's end and still counts as near; 2.5, at 0.5 past, does not.
    EXPECT_EQ(P::captionBlockNear(first, 2.3)->start, 1);
    EXPECT_FALSE(P::captionBlockNear(first, 2.5));

    Marker marker;
    marker.id = Uuid::random();
    std::string lower = marker.id.string();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(P::markerWithID({marker}, lower)->id, marker.id);
    EXPECT_EQ(P::fontFamilyNamed({"DejaVu Sans", "Noto Serif"}, "noto serif"), "Noto Serif");
    EXPECT_FALSE(P::fontFamilyNamed({"DejaVu Sans"}, "Comic"));
    // Where two foundries make a family the font database tags each; a family is named without them.
    const std::vector<std::string> tagged{"DejaVu Sans", "URW Gothic [UKWN]", "URW Gothic [urw]"};
    // The tag is ignored in both the list and the question, and the answer takes the list's
    // casing. A mere beginning such as "URW" matches nothing.
    const struct {
        const char* asked;
        std::optional<std::string> family;
    } fonts[] = {
        {"URW Gothic", "URW Gothic"},
        {"urw gothic", "URW Gothic"},
        {"URW Gothic [urw]", "URW Gothic"},
        {"URW", std::nullopt},
        {"dejavu sans", "DejaVu Sans"},
    };
    for (const auto& f : fonts) EXPECT_EQ(P::fontFamilyNamed(tagged, f.asked), f.family) << f.asked;

    const auto good = Uuid::random().string();
    EXPECT_EQ(P::clipIDs({good})->size(), 1u);
    // Only the first bad id is named.
    EXPECT_EQ(P::clipIDs({good, "nope", "also bad"}).error().message, "No clip with id nope.");
}

TEST(MCPToolPieces, ListsAndRecordsForAnswers) {
    EXPECT_EQ(P::searchWords("  a dog  running "), (std::vector<std::string>{"a", "dog", "running"}));
    const std::vector<P::ShotTag> tags{{"Dog", {1.23456}}, {"Beach", {2}}};
    EXPECT_TRUE(P::searchMedia({"dog"}, std::nullopt).empty());
    // Beach comes first although the tags start with Dog, so the tags' own order is not kept.
    const auto found = P::searchMedia({"beach", "dog"}, tags);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "Beach");
    EXPECT_EQ(P::shotMatchesJSON(found)[1], (nlohmann::json{{"tag", "Dog"}, {"times", {1.235}}}));
    // 1.25 lies exactly halfway and is expected as 1.2, not 1.3.
    EXPECT_EQ(P::frameLabels({0, 1.25, 12.04}), (std::vector<std::string>{"0.0s", "1.2s", "12.0s"}));
    EXPECT_EQ(P::importURLs({"~/Movies/a.mov", "/x/y.mov", "~"}, "/home/me"),
              (std::vector<std::filesystem::path>{"/home/me/Movies/a.mov", "/x/y.mov", "/home/me"}));
    EXPECT_EQ(P::savedNotesSentence(std::string("A dog on a beach.")),
              " Its saved notes: A dog on a beach. Update them with note_media if you see more.");
    EXPECT_FALSE(P::savedNotesSentence(std::nullopt));
    EXPECT_EQ(P::singleClipList("x"), (std::vector<std::string>{"x"}));
    EXPECT_FALSE(P::singleClipList(nlohmann::json::array()));
    EXPECT_EQ(P::lookNames().size(), 8u);

    ExportQueue::Item running;
    running.url = "/out/cut.mp4";
    running.status = ExportQueue::Status::running();
    ExportQueue::Item failed;
    failed.url = "/out/b.wav";
    failed.status = ExportQueue::Status::failed("Disk full.");
    // Progress is rounded to two places and appears only on the running item.
    EXPECT_EQ(P::exportItemsJSON({running, failed}, 0.4567),
              (nlohmann::json{{{"file", "/out/cut.mp4"}, {"status", "running"}, {"progress", 0.46}},
                              {{"file", "/out/b.wav"}, {"status", "failed: Disk full."}}}));
    EXPECT_EQ(P::momentsJSON({{1.00049, 2, 0.5, 1}})[0]["start"], 1.0);
}

}  // namespace
}  // namespace lumivane

/*
 * Sketches small projects, asks for the mention rows that a typed query would offer, and compares
 * their names, details, order and flags. A query is either plain text, matched against the
 * top-level rows, markers and media, or a prefix such as "clip:" followed by a rest that narrows
 * one list. The options helper goes through the overload that builds clip rows on the spot, and
 * one test holds that overload against rows prepared beforehand. Media matching and time text are
 * also tested directly, without a whole query.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "assistant/MentionOptions.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using testsupport::TimelineSketch;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList names(const std::vector<MentionOption>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.name;
    return out;
}

QStringList details(const std::vector<MentionOption>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.detail;
    return out;
}

std::vector<MentionOption> options(const char* query, const Project& project, const UuidSet& selection = {},
                                   double playhead = 0) {
    return mentionOptions(q(query), project, selection, playhead);
}

// A library of three files, a timeline of a linked picture and sound, a title, a song, and two markers.
struct Edit {
    // The sketch has to stay the first member: members are initialised in declaration order, and
    // the ones below call into it and into each other's ids.
    TimelineSketch s;
    Uuid beachMedia = s.video("Beach day", 95.6, true);
    Uuid songMedia = s.sound("Song", 59.96);
    Uuid treeMedia = s.image("Tree");
    Uuid beach = s.linked(beachMedia, 65.3, 10);
    Uuid title = s.title(s.v(2), 2, 3, "Opening").id;
    Uuid song = s.clip(songMedia, s.a(2), 0, 30).id;
    // A second clip of the same media, later on V1, so that two rows compete for the label "Beach
    // day".
    Uuid beach2 = s.clip(beachMedia, s.v(1), 80, 5).id;
    Uuid pickMarker = s.marker(5, "Pickup", MarkerTint::green);
    Uuid dropMarker = s.marker(12, "Drop", MarkerTint::red);

    Edit() {
        s.project.inPoint = 1;
        s.project.outPoint = 4.5;
    }
    Uuid soundHalf() const {
        // The song is audio too but has no link, so testing the kind alone could return the wrong
        // clip. An empty id comes back when nothing matches.
        for (const Clip& c : s.project.clips)
            if (c.kind == ClipKind::audio && c.linkID) return c.id;
        return {};
    }
};

TEST(MentionOptionsTest, TopLevelRowsFollowWhatTheProjectHolds) {
    const Project bare;
    const auto empty = options("", bare, {}, 3.25);
    // Without in and out points, media, clips or markers those rows are left out, while the
    // selected row stays but is disabled.
    EXPECT_EQ(names(empty), (QStringList{"selected", "playhead"}));
    EXPECT_EQ(empty[0].detail, "Select clips first");
    EXPECT_FALSE(empty[0].enabled);
    EXPECT_EQ(empty[1].detail, "0:03.3");  // 3.25 rounds to tenths, halves away from zero

    Edit e;
    const auto all = options("", e.s.project, {e.beach, e.soundHalf()}, 65.3);
    EXPECT_EQ(names(all), (QStringList{"selected", "playhead", "in-out", "media:", "clip:", "marker:"}));
    // The timeline count takes the linked pair as one: pair, title, song and second beach clip
    // make 4. Both halves are selected here, yet the first row says 1 clip.
    EXPECT_EQ(details(all), (QStringList{"1 clip", "1:05.3", "0:01.0 to 0:04.5", q("3 files  \u203a"),
                                         q("4 on the timeline  \u203a"), q("2 on the timeline  \u203a")}));
    EXPECT_TRUE(all[0].enabled);
    EXPECT_EQ((std::vector<bool>{all[3].opensList, all[4].opensList, all[5].opensList, all[1].opensList}),
              (std::vector<bool>{true, true, true, false}));

    // "PL": the playhead row, the markers beginning with "pl", the media matching "pl"; cases kept.
    TimelineSketch s;
    s.video("Plaza", 4);
    s.video("Replay", 4);
    s.marker(1, "Plan B", MarkerTint::blue);
    s.marker(2, "Applause");
    // "Plaza" begins with the query and "Replay" only contains it, which is enough for media.
    // "Applause" contains it as well but is absent, because markers at the top level must begin
    // with it.
    EXPECT_EQ(names(options("PL", s.project)), (QStringList{"playhead", "marker:Plan B", "Plaza", "Replay"}));
}

TEST(MentionOptionsTest, SelectedRowCountsALinkedPairOnce) {
    Edit e;
    // The row is returned by value, since the list it is taken from is a temporary that ends with
    // the call.
    const auto detail = [&](const UuidSet& selection) { return options("sel", e.s.project, selection)[0]; };
    EXPECT_EQ(detail({e.beach, e.soundHalf()}).detail, "1 clip");
    EXPECT_EQ(detail({e.soundHalf()}).detail, "1 clip");  // a sound alone counts
    EXPECT_EQ(detail({e.title, e.song, e.beach2}).detail, "3 clips");
    EXPECT_EQ(detail({Uuid::random()}).detail, "Select clips first");  // ids of no clip
    EXPECT_FALSE(detail({}).enabled);
}

TEST(MentionOptionsTest, ClipRowsByPrefixKindWordAndName) {
    Edit e;
    TimelineSketch& s = e.s;
    s.clip(s.video("Sunny beach", 10), s.v(2), 40, 5);
    s.clip(s.video("Beach day two", 10), s.v(2), 50, 5);

    // With nothing after the prefix the rows follow start time: 0, 2, 40, 50, 65.3 and 80 s. The
    // later of the two equal names gets the number.
    EXPECT_EQ(names(options("clip:", s.project)),
              (QStringList{"clip:Song", "clip:Opening", "clip:Sunny beach", "clip:Beach day two", "clip:Beach day",
                           q("clip:Beach day\u00b72")}));
    EXPECT_EQ(names(options("CLIP:titles", s.project)), (QStringList{"clip:Opening"}));
    // Names beginning with the text come first, then names containing it, each group in time
    // order. That puts "Sunny beach" last although it starts at 40 s, before the others.
    EXPECT_EQ(names(options("clip:beach", s.project)),
              (QStringList{"clip:Beach day two", "clip:Beach day", q("clip:Beach day\u00b72"), "clip:Sunny beach"}));
    // After a finished mention the rest ends in a space: only names beginning with it, no contains.
    EXPECT_EQ(names(options("clip:beach day ", s.project)), (QStringList{"clip:Beach day two"}));
    // "Beach day two" contains this text, but not at its beginning.
    EXPECT_TRUE(options("clip:day ", s.project).empty());
    // The sound half of the linked pair has no label of its own.
    EXPECT_EQ(names(options("clip:music", s.project)), (QStringList{"clip:Song"}));

    const auto beach = options("clip:beach day", s.project);
    // Looked up by id rather than by name, as clips of one media share their name.
    const auto row = std::find_if(beach.begin(), beach.end(), [&](const auto& r) { return r.id == q(e.beach.string().c_str()); });
    ASSERT_NE(row, beach.end());
    EXPECT_EQ(row->detail, q("V1  \u00b7  1:05.3  \u00b7  Video"));
    EXPECT_FALSE(row->opensList);
    EXPECT_FALSE(row->tint.has_value());
}

TEST(MentionOptionsTest, RowsMadeOnceForAProjectGiveWhatEveryCallGives) {
    Edit e;
    TimelineSketch& s = e.s;
    s.clip(s.video("Sunny beach", 10), s.v(2), 40, 5);
    const UuidSet selection{e.beach};
    // Made after the last change to the sketch, so both overloads describe the same clips.
    const ClipMentionRows made = clipMentionRows(s.project);
    for (const char* query : {"", "clip:", "CLIP:titles", "clip:beach", "clip:Beach day ", "clip:day ", "clip:zzz",
                              "clip:music", "marker:", "media:videos", "be", "play"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(mentionOptions(q(query), s.project, selection, 65.3, made), options(query, s.project, selection, 65.3));
    }
    // A fixed expectation besides the comparison, which would also hold if both overloads were
    // wrong in the same way.
    EXPECT_EQ(names(mentionOptions(q("clip:sun"), s.project, {}, 0, made)), (QStringList{"clip:Sunny beach"}));
}

TEST(MentionOptionsTest, MarkerAndMediaRows) {
    Edit e;
    const auto markers = options("marker:", e.s.project);
    EXPECT_EQ(names(markers), (QStringList{"marker:Pickup", "marker:Drop"}));
    EXPECT_EQ(details(markers), (QStringList{q("Marker  \u00b7  0:05.0"), q("Marker  \u00b7  0:12.0")}));
    EXPECT_EQ(markers[0].tint, 0x6CC08Bu);
    EXPECT_EQ(markers[1].tint, 0xF0503Cu);
    EXPECT_EQ(names(options("marker:o", e.s.project)), (QStringList{"marker:Drop"}));  // contains

    TimelineSketch s;
    s.video("Beach", 95.6);
    s.sound("Song", 12);
    s.video("Dunes", 4.4);
    s.image("Tree");
    const auto videos = options("media:videos", s.project);
    EXPECT_EQ(names(videos), (QStringList{"Beach", "Dunes"}));
    // Media lengths round to whole seconds, 95.6 to 1:36 and 4.4 to 0:04, whereas timeline
    // positions keep tenths.
    EXPECT_EQ(details(videos), (QStringList{q("1:36  \u00b7  Video"), q("0:04  \u00b7  Video")}));
    EXPECT_EQ(details(options("media:music", s.project)), (QStringList{q("0:12  \u00b7  Audio")}));
    EXPECT_EQ(details(options("media:tr", s.project)), (QStringList{"Photo"}));
    EXPECT_EQ(names(options("media:", s.project)).size(), 4);

    TimelineSketch one;
    one.image("Tree");
    // Index 2 is the media row only because this project has no in and out points, whose row would
    // come before it.
    EXPECT_EQ(options("", one.project)[2].detail, q("1 file  \u203a"));
    one.image("Rock");
    EXPECT_EQ(options("", one.project)[2].detail, q("2 files  \u203a"));
}

TEST(MentionOptionsTest, MediaMatchingByName) {
    TimelineSketch s;
    const Uuid beach = s.video("Beach.mov", 3);
    s.sound("Abe.wav", 2);
    s.image("Tree.png");
    const auto rows = mediaMentionOptions(q("be"), s.project.assets);
    EXPECT_EQ(names(rows), (QStringList{"Beach.mov", "Abe.wav"}));
    EXPECT_EQ(rows[0].id, q(beach.string().c_str()));
    EXPECT_EQ(rows[0].id, rows[0].id.toUpper());
    EXPECT_EQ(names(mediaMentionOptions(q("e.png"), s.project.assets)), (QStringList{"Tree.png"}));
    EXPECT_TRUE(mediaMentionOptions(q("ch "), s.project.assets).empty());  // a space: beginnings only
    EXPECT_EQ(mediaMentionOptions(QString(), s.project.assets).size(), 3u);

    EXPECT_EQ(mediaKindWords(q("images")), MediaKind::image);
    EXPECT_EQ(mediaKindWords(q("music")), MediaKind::audio);
    EXPECT_FALSE(mediaKindWords(q("Videos")).has_value());  // the caller lower-cases
}

TEST(MentionOptionsTest, TimeTextRoundsToTenthsBeforeSplittingMinutes) {
    // 59.96 becomes 600 tenths and then 1:00.0; splitting off the minutes first would give 0:60.0.
    // Negative and NaN times read as zero, and minutes aren't padded.
    const std::pair<double, const char*> cases[] = {
        {65.3, "1:05.3"}, {75.5, "1:15.5"}, {3.3, "0:03.3"},   {-4, "0:00.0"},     {0, "0:00.0"},
        {59.96, "1:00.0"}, {119.97, "2:00.0"}, {59.94, "0:59.9"}, {600.04, "10:00.0"}, {std::nan(""), "0:00.0"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(mentionTimeText(seconds), text) << seconds;
}

}  // namespace
}  // namespace lumivane

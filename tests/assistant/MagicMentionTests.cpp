/*
 * Checks how "@" mentions are labelled, found in a request and turned into plain words. Label
 * lists for media, clips and markers are built from a project, and parse matches the text after an
 * "@" against them and against fixed words such as "playhead". What it returns is a position, a
 * length and the item's id, which the tests compare through Seen. The label lists are snapshots:
 * after a clip or marker is added they have to be built again.
 */
#include <gtest/gtest.h>

#include "assistant/MagicMention.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using testsupport::TimelineSketch;
using Kind = MagicMention::Kind;
using Labels = std::vector<MagicMention::ClipLabel>;
using Markers = std::vector<MagicMention::MarkerLabel>;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A fresh random id for each call lets a test tell which of two similarly named items a mention
// stands for.
MediaAsset medium(const char* name, MediaKind kind = MediaKind::video) {
    MediaAsset a;
    a.id = Uuid::random();
    a.name = name;
    a.kind = kind;
    return a;
}

// The mentions as (location, length, mention) for compact expectations.
struct Seen {
    // Positions count UTF-16 units and the length includes the "@", so "@Selected" after "Tighten
    // " is 8 and 9.
    qsizetype location;
    qsizetype length;
    MagicMention mention;
    // Comparing vectors of Seen needs this; it compares the mention as well as the position.
    friend bool operator==(const Seen&, const Seen&) = default;
};
std::vector<Seen> seen(const std::vector<MagicMention::Found>& found) {
    std::vector<Seen> out;
    for (const auto& f : found) out.push_back({f.range.location, f.range.length, f.mention});
    return out;
}
// Clips and markers default to none, so a call with only media can match just the fixed words and
// media names.
std::vector<Seen> parse(const char* text, const SharedList<MediaAsset>& media, const Labels& clips = {},
                        const Markers& markers = {}) {
    return seen(MagicMention::parse(q(text), media, clips, markers));
}

TEST(MagicMentionTest, FindsWhatFollowsAnAtAndNothingInsideWords) {
    const MediaAsset img = medium("IMG_1607.MOV");
    const MediaAsset beach = medium("Beach day.mov");
    const SharedList<MediaAsset> media{img, beach};
    // File extensions may be left out, so "@img_1607" finds IMG_1607.MOV and takes 9 units. The
    // tail must give nothing: a letter stands before the "@" of the mail address, no item is
    // called "nothing", and "playheads" goes on past the fixed word.
    const char* text = "Tighten @Selected, open on @img_1607 then @in-out and @Beach day.mov. "
                       "mail me at someone@playhead.com @nothing @playheads";
    EXPECT_EQ(parse(text, media), (std::vector<Seen>{{8, 9, MagicMention::selected()},
                                                     {27, 9, MagicMention::media(img.id)},
                                                     {42, 7, MagicMention::range()},
                                                     {54, 14, MagicMention::media(beach.id)}}));

    struct Case {
        const char* text;
        std::vector<Seen> expected;
    };
    // A mention starts only where no letter, digit-like sign or underscore touches the "@", and
    // ends only where the word ends. That is why "@playhead@selected" gives one mention: the
    // second "@" follows a letter. The "media:" prefix narrows the search to media, so
    // "@media:playhead" finds nothing here.
    const Case cases[] = {
        {"no mention here", {}},
        {"@", {}},
        {"@ ", {}},
        {"at the end @", {}},
        {"x@playhead", {}},
        {"_@playhead", {}},
        {"\u00e9@playhead", {}},  // a letter of any script glues the "@" to its word
        {"(@playhead)", {{1, 9, MagicMention::playhead()}}},
        {"@PLAYHEAD", {{0, 9, MagicMention::playhead()}}},
        {"@Media:beach day.mov", {{0, 20, MagicMention::media(beach.id)}}},
        {"@media:playhead", {}},
        {"@playhead@selected", {{0, 9, MagicMention::playhead()}}},
        {"@playhead @playhead", {{0, 9, MagicMention::playhead()}, {10, 9, MagicMention::playhead()}}},
        {"@playhead_x", {}},
        {"@playhead\u0301", {}},  // a combining mark continues the word
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.text, media), c.expected) << c.text;
}

TEST(MagicMentionTest, EmptyNamesMakeNoLoneAtAMention) {
    // An empty name would fit after every "@", with a match just one unit long.
    const SharedList<MediaAsset> media{medium("")};
    EXPECT_TRUE(parse("@ and @", media).empty());
}

TEST(MagicMentionTest, LongestNameWinsAndTiesGoToFixedWordsAndMedia) {
    const MediaAsset introMov = medium("Intro.mov");
    const MediaAsset intro = medium("Intro");
    // "Intro.mov" without its extension and "Intro" are equally long matches, so the earlier item
    // in the list wins, even though the other's full name is what was typed.
    EXPECT_EQ(parse("open with @Intro then", {introMov, intro}), (std::vector<Seen>{{10, 6, MagicMention::media(introMov.id)}}));
    EXPECT_EQ(parse("@Intro.mov", {introMov, intro}), (std::vector<Seen>{{0, 10, MagicMention::media(introMov.id)}}));

    TimelineSketch s;
    // A marker may carry the name of a fixed word. The bare word keeps its fixed meaning, and
    // "@marker:" is the way to reach the marker.
    const Uuid playheadMarker = s.marker(3, "Playhead");
    const Uuid jumpMarker = s.marker(12.4, "Jump", MarkerTint::yellow);
    const Markers markers = MagicMention::markerLabels(s.project);
    EXPECT_EQ(parse("@playhead", {}, {}, markers), (std::vector<Seen>{{0, 9, MagicMention::playhead()}}));
    EXPECT_EQ(parse("@marker:playhead", {}, {}, markers), (std::vector<Seen>{{0, 16, MagicMention::marker(playheadMarker)}}));
    const MediaAsset jump = medium("Jump.mov");
    // The same text is read twice: while the file is in the list it wins the tie with the marker,
    // and without it the marker is found.
    EXPECT_EQ(parse("use @Jump", {jump}, {}, markers), (std::vector<Seen>{{4, 5, MagicMention::media(jump.id)}}));
    EXPECT_EQ(parse("use @Jump", {}, {}, markers), (std::vector<Seen>{{4, 5, MagicMention::marker(jumpMarker)}}));
    // A longer marker label beats a shorter media name.
    s.marker(14, "Jump high");
    // The labels are built again here because the earlier list was made before "Jump high"
    // existed. Length 10 proves that the longer label was taken, not "@jump" with 5.
    EXPECT_EQ(parse("@jump high", {jump}, {}, MagicMention::markerLabels(s.project)).at(0).length, 10);
}

TEST(MagicMentionTest, ClipsAreMentionedOnlyWithTheirPrefixAndNumberedLabels) {
    TimelineSketch s;
    const Uuid beach = s.video("Beach day.mov", 20);
    const Uuid first = s.clip(beach, s.v(1), 0, 3).id;
    const Uuid second = s.clip(beach, s.v(1), 3, 3).id;
    const Labels labels = MagicMention::clipLabels(s.project);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].name, q("Beach day.mov"));
    // The second clip of the same media gets a middle dot and a number, while the first keeps the
    // bare name.
    EXPECT_EQ(labels[1].name, q("Beach day.mov\u00b72"));

    // "@clip:" is 6 units, the name 13 and the number with its dot 2, which makes 21.
    EXPECT_EQ(parse("@clip:beach day.mov\u00b72", {}, labels), (std::vector<Seen>{{0, 21, MagicMention::clip(second)}}));
    EXPECT_EQ(parse("@CLIP:Beach day.mov", {}, labels), (std::vector<Seen>{{0, 19, MagicMention::clip(first)}}));
    EXPECT_EQ(parse("@Beach day.mov\u00b72", s.project.assets, labels),
              (std::vector<Seen>{{0, 14, MagicMention::media(beach)}}));
    // The clip label would fit this text, yet without "clip:" it is not considered.
    EXPECT_TRUE(parse("@Beach day.mov\u00b72", {}, labels).empty());
}

// A numbered label skips every number that would read as another item's own name, for media items and for
// clips alike, so that no label stands for two items.
TEST(MagicMentionTest, NumberedLabelsNeverReadAsAnotherItemsName) {
    struct Case {
        const char* what;
        std::vector<const char*> names;  // the media, in library order; each has one clip, in that order
        std::vector<const char*> media;  // the media labels
        std::vector<const char*> clips;  // the clip labels
    } cases[] = {
        {"no clash", {"Intro.mov", "Intro.mov"}, {"Intro.mov", "Intro.mov\u00b72"}, {"Intro.mov", "Intro.mov\u00b72"}},
        {"a file named as the second's label",
         {"Intro.mov", "Intro.mov", "Intro.mov\u00b72"},
         {"Intro.mov", "Intro.mov\u00b73", "Intro.mov\u00b72"},
         {"Intro.mov", "Intro.mov\u00b73", "Intro.mov\u00b72"}},
        {"the named file first",
         {"Beach\u00b72", "Beach", "Beach", "Beach"},
         {"Beach\u00b72", "Beach", "Beach\u00b73", "Beach\u00b74"},
         {"Beach\u00b72", "Beach", "Beach\u00b73", "Beach\u00b74"}},
    };
    for (const Case& c : cases) {
        // The comparisons at the end of the loop print no row name, so the trace has to supply it.
        SCOPED_TRACE(c.what);
        TimelineSketch s;
        double at = 0;
        for (const char* name : c.names) {
            // Clips follow each other every 2 seconds, so the clip order is the same as the
            // library order and both label lists can be compared by position.
            s.clip(s.video(name, 10), s.v(1), at, 2);
            at += 2;
        }
        std::vector<QString> media;
        for (const QString& label : MagicMention::mediaLabels(s.project.assets)) media.push_back(label);
        std::vector<QString> clips;
        for (const auto& label : MagicMention::clipLabels(s.project)) clips.push_back(label.name);
        std::vector<QString> wantMedia, wantClips;
        for (const char* l : c.media) wantMedia.push_back(q(l));
        for (const char* l : c.clips) wantClips.push_back(q(l));
        EXPECT_EQ(media, wantMedia);
        EXPECT_EQ(clips, wantClips);
    }
}

TEST(MagicMentionTest, ClipLabelsFollowClipOrderAndSkipLinkedSound) {
    TimelineSketch s;
    const Uuid shore = s.video("Shore", 20, true);
    const Uuid song = s.sound("Song", 60);
    const Uuid onV1 = s.clip(shore, s.v(1), 2, 3).id;
    const Uuid onV2 = s.clip(shore, s.v(2), 2, 3).id;
    // The pair starts at 0, ahead of the clips added before it. Its sound gets no label of its
    // own, which would otherwise use up a number.
    const Uuid picture = s.linked(shore, 0, 2);
    const Uuid music = s.clip(song, s.a(2), 0, 10).id;
    const Labels labels = MagicMention::clipLabels(s.project);
    std::vector<std::tuple<Uuid, QString, QString>> got;
    for (const auto& l : labels) got.emplace_back(l.id, l.name, l.track);
    EXPECT_EQ(got, (std::vector<std::tuple<Uuid, QString, QString>>{{picture, q("Shore"), q("V1")},
                                                                    {music, q("Song"), q("A2")},
                                                                    {onV2, q("Shore\u00b72"), q("V2")},
                                                                    {onV1, q("Shore\u00b73"), q("V1")}}));
    EXPECT_EQ(trackOrder(s.project, s.v(2)), 1);
    EXPECT_EQ(trackOrder(s.project, s.v(1)), 2);
    EXPECT_EQ(trackOrder(s.project, s.a(2)), 4);
    // A track that is not in the project still gets a place, after V1 and before A2.
    EXPECT_EQ(trackOrder(s.project, Uuid::random()), 3);
}

TEST(MagicMentionTest, ClipLabelNamesByKind) {
    TimelineSketch s;
    // No media item has this id, so a clip using it has nothing to take its name from.
    const Uuid gone = Uuid::random();
    struct Case {
        const char* what;
        Clip clip;
        const char* expected;
    };
    // The plain auto return type makes a copy of the clip, so no row depends on a reference into a
    // project that the next call changes.
    const auto title = [&](const char* text) { return s.title(s.v(2), 0, 1, text); };
    Clip missing = s.clip(gone, s.v(1), 0, 1);
    // Titles may have 24 characters; a longer one keeps 22 and gets an ellipsis. The cut comes
    // before the trimming: 21 letters and a space are kept from the row with the double space,
    // then the space goes. A flag is one character made of two code points, so 13 of them pass
    // uncut.
    const Case cases[] = {
        {"trimmed", title("  Hello  "), "Hello"},
        {"line breaks as spaces", title("Day\none"), "Day one"},
        {"24 characters stay", title("abcdefghijklmnopqrstuvwx"), "abcdefghijklmnopqrstuvwx"},
        {"25 characters are cut", title("abcdefghijklmnopqrstuvwxy"), "abcdefghijklmnopqrstuv\u2026"},
        {"cut, then trimmed", title("abcdefghijklmnopqrstu  xyz"), "abcdefghijklmnopqrstu\u2026"},
        {"13 flags are 13 characters, not 26",
         title("\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7"
               "\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7"
               "\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7"),
         "\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7"
         "\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7"
         "\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7"},
        {"empty title", title(""), "Text"},
        {"solid", s.solid(s.v(2), 0, 1), "Solid"},
        {"media removed", missing, "Missing"},
    };
    for (const Case& c : cases) EXPECT_EQ(MagicMention::clipLabelName(c.clip, s.project), q(c.expected)) << c.what;
    // Only titles are cut.
    const Uuid longName = s.video("A very long file name of thirty", 5);
    EXPECT_EQ(MagicMention::clipLabelName(s.clip(longName, s.v(1), 0, 1), s.project), q("A very long file name of thirty"));
}

TEST(MagicMentionTest, MarkerLabelsByTimeNumberedIgnoringCase) {
    TimelineSketch s;
    // The markers are added at 25, 12.4 and 20 seconds, so the order of the labels must come from
    // sorting.
    const Uuid drop = s.marker(25, "Big drop", MarkerTint::red);
    const Uuid jump = s.marker(12.4, "Jump", MarkerTint::yellow);
    // A name made only of spaces counts as no name, and the label is built from the tint instead.
    const Uuid green = s.marker(20, "  ", MarkerTint::green);
    const Markers markers = MagicMention::markerLabels(s.project);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].name, q("Jump"));
    EXPECT_EQ(markers[1].name, q("Green marker"));
    EXPECT_EQ(markers[2].name, q("Big drop"));
    EXPECT_EQ(markers[2].time, 25);
    // Names with spaces match in any case, and the words after them, like "on", stay outside the
    // mention.
    for (const char* text : {"title at @Jump", "at @marker:Green marker", "from @big drop on"})
        EXPECT_EQ(parse(text, {}, {}, markers).size(), 1u) << text;
    EXPECT_EQ(parse("at @marker:Green marker", {}, {}, markers).at(0).mention, MagicMention::marker(green));
    EXPECT_EQ(parse("from @big drop on", {}, {}, markers).at(0).mention, MagicMention::marker(drop));
    EXPECT_EQ(parse("title at @Jump", {}, {}, markers).at(0).mention, MagicMention::marker(jump));
    EXPECT_TRUE(parse("email me@Jump", {}, {}, markers).empty());

    // The counts carry the numbering from one call to the next, so all labels of one list must
    // share the same object.
    MagicMention::NameCounts counts;
    const auto label = [&](const char* name) {
        return MagicMention::markerLabel(Marker{Uuid::random(), 0, name, MarkerTint::yellow}, counts).name;
    };
    EXPECT_EQ(label(""), q("Yellow marker"));
    EXPECT_EQ(label(""), q("Yellow marker\u00b72"));
    // The comparison ignores case, so a marker really named "yellow marker" continues the
    // numbering of the generated labels but keeps its own spelling.
    EXPECT_EQ(label("yellow marker"), q("yellow marker\u00b73"));
}

TEST(MagicMentionTest, DescribeWritesMentionsInPlainWords) {
    const MediaAsset img = medium("IMG_1607.MOV");
    // The full file name is written out even though the request left the extension away.
    EXPECT_EQ(MagicMention::describe(q("cut @selected at @playhead with @IMG_1607"), {img}, {}, {}),
              q("cut the selected clips at the playhead with IMG_1607.MOV"));
    EXPECT_EQ(MagicMention::describe(q("nothing to do"), {img}, {}, {}), q("nothing to do"));

    TimelineSketch s;
    const Uuid shore = s.video("Shore", 20);
    s.clip(shore, s.v(1), 0, 3);
    s.marker(75.5, "Drop");
    // The clip appears with its label's spelling, not the typed one, and the marker becomes its
    // time: 75.5 seconds is 1:15.5.
    EXPECT_EQ(MagicMention::describe(q("slow @clip:shore from @Drop over @in-out"), s.project.assets,
                                     MagicMention::clipLabels(s.project), MagicMention::markerLabels(s.project)),
              q("slow the clip Shore from 1:15.5 over the marked range"));
}

TEST(MagicMentionTest, TimeTextRoundsToHundredths) {
    // Rounding comes before the split into minutes, so 59.996 becomes 60 and reads "1:00", not
    // "0:60". Zeros at the end of the fraction are dropped, hours appear only when there are some,
    // and negative times and NaN read as "0:00".
    const std::pair<double, const char*> cases[] = {
        {5, "0:05"},        {65.3, "1:05.3"},     {10, "0:10"},      {59.996, "1:00"},     {3725.5, "1:02:05.5"},
        {-2, "0:00"},       {3725, "1:02:05"},    {75.5, "1:15.5"},  {0.005, "0:00.01"},   {600, "10:00"},
        {36000, "10:00:00"}, {std::nan(""), "0:00"}, {-0.004, "0:00"}, {1.25, "0:01.25"},
    };
    for (const auto& [seconds, expected] : cases) EXPECT_EQ(MagicMention::timeText(seconds), q(expected)) << seconds;
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

TEST(MagicMentionTest, MarkerMentionsBecomeTheirTimes) {
    TimelineSketch s;
    const QString request = QString::fromUtf8("slow-mo from @Jump to @marker:Green marker");
    // With no markers in the project yet, the request must come back unchanged.
    EXPECT_EQ(MagicMention::replaceMarkerMentions(request, s.project), request);
    s.marker(12.4, "Jump", MarkerTint::yellow);
    s.marker(20, "", MarkerTint::green);
    // The second marker has no name, so the request reaches it through the label made from its
    // tint.
    EXPECT_EQ(MagicMention::replaceMarkerMentions(request, s.project), QString::fromUtf8("slow-mo from 0:12.4 to 0:20"));
    // Other mentions stay as written.
    EXPECT_EQ(MagicMention::replaceMarkerMentions(QString::fromUtf8("@playhead to @Jump"), s.project),
              QString::fromUtf8("@playhead to 0:12.4"));
}

}  // namespace
}  // namespace lumivane

/*
 * Checks that ids parse from text in either letter case, refuse malformed text, compare in the
 * same order as their text, and are unique when made for tracks. The expected results are literal
 * texts and bytes, except where random ids are compared through their own text. The ordering test
 * builds its ids by parsing, so it depends on the parser as well as on the comparison.
 */
#include <set>

#include <gtest/gtest.h>

#include "model/Track.h"
#include "model/Uuid.h"

namespace lumivane {
namespace {

TEST(Uuid, ReadsEitherCaseAndWritesUpperCase) {
    auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Bytes follow the text from left to right: the first pair of digits, E6, is byte 0 and the
    // last, 5F, is byte 15.
    EXPECT_EQ(lower->bytes()[0], 0xE6);
    EXPECT_EQ(lower->bytes()[15], 0x5F);
}

TEST(Uuid, RefusesMalformedText) {
    // The texts with a moved hyphen, braces or a leading space are still 36 characters long, so
    // checking the length alone would let them through.
    for (const char* text : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                             "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                             "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",
                             "{621E1F8-C36C-495A-93FC-0C247A3E6E5}", " E621E1F8-C36C-495A-93FC-0C247A3E6E5"}) {
        EXPECT_FALSE(Uuid::parse(text)) << text;
    }
}

// Ids order byte by byte from the first, as their text does.
TEST(Uuid, OrdersByItsBytesFromTheFirst) {
    // The list must stay sorted and free of duplicates, because comparing two indices gives the
    // expected result. The step from 7F to 80 in the first byte would come out reversed if bytes
    // were compared as signed.
    const char* ascending[] = {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000001",
                               "00000000-0000-0000-0000-0000000000FF", "00000000-0000-0000-0100-000000000000",
                               "00000000-0000-0000-FF00-000000000000", "00000000-0000-0001-0000-000000000000",
                               "00000001-0000-0000-0000-000000000000", "7FFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
                               "80000000-0000-0000-0000-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFE",
                               "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"};
    for (std::size_t i = 0; i < std::size(ascending); ++i)
        for (std::size_t j = 0; j < std::size(ascending); ++j) {
            const Uuid a = *Uuid::parse(ascending[i]), b = *Uuid::parse(ascending[j]);
            EXPECT_EQ(a <=> b, i <=> j) << ascending[i] << " and " << ascending[j];
            EXPECT_EQ(a == b, i == j);
        }
    for (int n = 0; n < 200; ++n) {
        const Uuid a = Uuid::random(), b = Uuid::random();
        // Text order can stand for byte order because hyphens sit at fixed places and the digits 0
        // to 9 sort before A to F in ASCII.
        EXPECT_EQ(a < b, a.string() < b.string());
    }
}

TEST(Uuid, PlaceholdersAreFixedAndNeverMadeForTracks) {
    EXPECT_EQ(newVideoTrackID.string(), "00000000-0000-0000-0000-0000000000A1");
    EXPECT_EQ(newAudioTrackID.string(), "00000000-0000-0000-0000-0000000000A2");
    EXPECT_EQ(Uuid::parse("00000000-0000-0000-0000-0000000000a1"), newVideoTrackID);
    std::set<Uuid> seen;
    for (int i = 0; i < 2000; ++i) {
        Uuid id = Track::make(i % 2 ? TrackKind::audio : TrackKind::video).id;
        EXPECT_NE(id, newVideoTrackID);
        EXPECT_NE(id, newAudioTrackID);
        // Both placeholders hold zero in bytes 6 and 8, so the version and variant bits alone keep
        // a track's id from equalling either.
        EXPECT_EQ(id.bytes()[6] >> 4, 4);        // version 4
        EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);   // RFC 4122 variant
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000u);
}

}  // namespace
}  // namespace lumivane

/*
 * Checks that hashes agree with equality, as hashed containers require, and that a change in a
 * single field gives a different hash.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include "ProjectSamples.h"
#include "model/Hashing.h"

namespace lumivane {
namespace {

TEST(Hashing, EqualValuesHashAlikeAndFieldsCount) {
    const Clip clip = testing::fullProject().clips[0];
    Clip copy = clip;
    EXPECT_EQ(hashValue(copy), hashValue(clip));

    Clip negativeZero = clip;
    // -0.0 and 0.0 compare equal but differ in their bits, so hashing the raw bits would let a set
    // hold two equal clips.
    negativeZero.gainDB = -0.0;
    Clip positiveZero = clip;
    positiveZero.gainDB = 0.0;
    EXPECT_EQ(negativeZero, positiveZero);
    EXPECT_EQ(hashValue(negativeZero), hashValue(positiveZero));

    // Values that differ only where a careless hash would mix them up.
    Clip curveNil = clip;
    curveNil.fadeInCurve.reset();
    Clip curveLinear = clip;
    curveLinear.fadeInCurve = FadeCurve::linear;
    Clip swapped = clip;
    std::swap(swapped.fadeIn, swapped.fadeOut);
    // Four distinct hashes need a sample clip whose fade-in curve is set and not linear, and whose
    // two fades differ in length; otherwise two of these would be the same value.
    std::unordered_set<std::size_t> hashes{hashValue(clip), hashValue(curveNil), hashValue(curveLinear),
                                           hashValue(swapped)};
    EXPECT_EQ(hashes.size(), 4u);
}

TEST(Hashing, KeysHashedSets) {
    std::unordered_set<Marker, ValueHash<Marker>> markers;
    Marker m{Uuid::random(), 1, "A", Marker::Tint::red};
    markers.insert(m);
    markers.insert(m);
    Marker other = m;
    // The id stays the same, so the set keeps both markers only because the whole value is the
    // key.
    other.tint = Marker::Tint::blue;
    markers.insert(other);
    EXPECT_EQ(markers.size(), 2u);
    EXPECT_TRUE(markers.count(Marker{m.id, 1, "A", Marker::Tint::red}));
}

}  // namespace
}  // namespace lumivane

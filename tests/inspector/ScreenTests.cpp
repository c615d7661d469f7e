/*
 * Builds one project that has something to show in both sections, then walks the same view through
 * three selections in each theme and saves a picture after every one. Apart from the checks that
 * the editors exist, it only makes sure that each picture was written. Layout and theme changes
 * need settle() before a picture is taken.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "inspector/PlaybackSection.h"
#include "inspector/RampButton.h"
#include "inspector/TransformSection.h"
#include "inspector/ZoomGraph.h"
#include "platform/prefs/Preferences.h"
#include "support/TestScreens.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

// Pictures of the panel for a person to look at: Playback with a speed ramp, Transform with the zoom
// move editor, and nothing selected, in the dark and the light theme.
class InspectorScreens : public testsupport::InspectorTest {};

TEST_F(InspectorScreens, PanelStatesInBothThemes) {
    // Opens the Transform section, so that its zoom editor is there to be pictured.
    prefs->set("inspector.collapsed.Transform", false);
    Project p;
    const Uuid asset = addAsset(p, "Harbour at dawn");
    const auto [video, sound] = addLinkedPair(p, asset, 0, 6);
    Clip& zoomed = testsupport::addClip(p, videoTrack(p), ClipKind::video, 6, 8, asset);
    // The move is made for 8 seconds, the length of the clip it is put on.
    zoomed.transform = ClipTransform{1.8, 0.1, -0.05, ZoomMove::make(ZoomMove::Mode::inOut, 8)};
    const Uuid zoomedID = zoomed.id;
    use(p, {video, sound});
    InspectorView& v = showView();
    v.resize(320, 720);
    // The ramp is added by the button and not in the project, so the shape pictured is the one a
    // user gets first.
    QTest::mouseClick(content<PlaybackSection>("Playback")->rampButton(), Qt::LeftButton);
    editor->commit([&](Project& q) {
        q.clips.editWhere([&](const Clip& c) { return c.id == sound; }, [](Clip& c) { c.gainDB = -4.5; });
    });

    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        const std::string suffix = theme == AppTheme::dark ? "-dark" : "-light";
        editor->select({video, sound});
        testsupport::settle();
        // Stops the test when the editor is missing; a picture without it would still be written
        // and pass.
        ASSERT_TRUE(content<PlaybackSection>("Playback")->rampGraph());
        EXPECT_FALSE(testsupport::saveScreen(v, "inspector-playback-ramp" + suffix).empty());

        editor->select({zoomedID});
        testsupport::settle();
        ASSERT_TRUE(content<TransformSection>("Transform")->zoomGraph());
        EXPECT_FALSE(testsupport::saveScreen(v, "inspector-transform-zoom" + suffix).empty());

        editor->select({});
        testsupport::settle();
        EXPECT_FALSE(testsupport::saveScreen(v, "inspector-nothing-selected" + suffix).empty());
    }
}

}  // namespace
}  // namespace lumivane

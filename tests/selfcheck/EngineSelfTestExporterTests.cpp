#include <gtest/gtest.h>

#include "media/MediaStore.h"
#include "selfcheck/EngineSelfTestExporter.h"

namespace lumivane {
namespace {

TEST(EngineSelfTestExporter, TakesEverySettingOverFieldByField) {
    using In = SelfTestExportSettings;
    EXPECT_EQ(EngineSelfTestExporter::settingsFor(In{}), ExportSettings()) << "the defaults agree";

    In asked;
    asked.format = In::Format::wav;
    asked.height = 2160;
    asked.codec = In::Codec::hevc;
    asked.quality = In::Quality::web;
    asked.includeAudio = false;
    asked.loudness = -14;
    asked.reframeX = 0.25;
    asked.reframeY = 0.75;
    asked.rangeOnly = true;
    ExportSettings expected;
    expected.format = ExportSettings::Format::wav;
    expected.height = 2160;
    expected.codec = ExportSettings::Codec::hevc;
    expected.quality = ExportSettings::Quality::web;
    expected.includeAudio = false;
    expected.loudness = -14;
    expected.reframe = {0.25, 0.75};
    expected.rangeOnly = true;
    const std::pair<In::Shape, ExportSettings::Shape> shapes[] = {
        {In::Shape::original, ExportSettings::Shape::original},
        {In::Shape::vertical, ExportSettings::Shape::vertical},
        {In::Shape::square, ExportSettings::Shape::square},
        {In::Shape::portrait, ExportSettings::Shape::portrait}};
    for (const auto& [from, to] : shapes) {
        asked.shape = from;
        expected.shape = to;
        EXPECT_EQ(EngineSelfTestExporter::settingsFor(asked), expected) << static_cast<int>(from);
    }
}

TEST(EngineSelfTestExporter, ReportsTheEnginesRefusal) {
    MediaStore media;
    EngineSelfTestExporter exporter;
    exporter.start(Project(), media, {}, "/tmp/nothing.mp4");
    EXPECT_EQ(exporter.state().description(), "failed(\"The timeline is empty.\")");
}

}  // namespace
}  // namespace lumivane

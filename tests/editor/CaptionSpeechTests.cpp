// Captions made from speech: captioning a clip of spoken words shows caption blocks once its transcript
// arrives, without any further edit, and the export burns them into the picture.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "analysis/Transcripts.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "export/Exporter.h"
#include "media/MediaStore.h"
#include "platform/av/MediaFile.h"
#include "platform/av/MediaReader.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

using CaptionSpeechTest = EditorTest;

// The picture of the exported file at `time`.
std::optional<av::VideoFrame> exportedFrame(const std::filesystem::path& path, double time) {
    // Every failure, from the probe to the read, comes back as an empty optional, so the caller
    // needs a single check before it compares pictures.
    auto probed = av::probeMediaFile(path.string());
    if (!probed) return std::nullopt;
    for (const av::TrackInfo& track : probed->tracks) {
        if (track.type != av::TrackType::video) continue;
        auto reader = av::MediaReader::openVideo(path.string(), track.streamIndex, {time, 0.5}, {});
        if (!reader) return std::nullopt;
        auto frame = (*reader)->nextVideoFrame();
        // Two layers need checking: the read itself can fail, and a read that succeeds can still
        // hold no frame.
        if (!frame || !*frame) return std::nullopt;
        return **frame;
    }
    return std::nullopt;
}

// Pixels whose colour differs by more than a third of the range in some channel.
int differingPixels(const av::VideoFrame& a, const av::VideoFrame& b) {
    // Sizes that differ give -1, which fails the caller's "greater than 300" check and keeps the
    // loops from indexing past the smaller picture.
    if (a.width != b.width || a.height != b.height) return -1;
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // Rows are stepped by each picture's own bytesPerLine, since that may differ even at
            // equal widths. A pixel takes 4 bytes, of which the fourth is not compared.
            const std::uint8_t* p = a.pixels->data() + y * a.bytesPerLine + x * 4;
            const std::uint8_t* q = b.pixels->data() + y * b.bytesPerLine + x * 4;
            // The limit is a third of 255 and the comparison is strict: a difference of 85 does
            // not count, 86 does. The bytes promote to int before the subtraction, so it can go
            // negative without wrapping.
            if (std::abs(p[0] - q[0]) > 85 || std::abs(p[1] - q[1]) > 85 || std::abs(p[2] - q[2]) > 85) ++count;
        }
    return count;
}

TEST_F(CaptionSpeechTest, CaptionedSpeechShowsBlocksOnceTranscribedAndIsBurntIntoTheExport) {
    TempFolder media;
    const auto movie =
        makeSpeechMovie(media, "fox.mp4", {{0.5, "The quick brown fox jumps over the lazy dog."}, {0.5, ""}});
    ASSERT_FALSE(movie.empty());
    ASSERT_TRUE(Transcripts::shared().available()) << "the speech model of pocketsphinx-en-us is missing";

    auto editor = makeEditor();
    bool imported = false;
    editor->importURLs({movie}, false, [&](std::vector<MediaAsset>) { imported = true; });
    ASSERT_TRUE(runUntil([&] { return imported; }, 60000));
    ASSERT_EQ(editor->project().assets.size(), 1u);
    const MediaAsset asset = editor->project().assets[0];
    // Waits separately for the sound, so that the clip is added only once the media store has an
    // audio URL for the asset.
    ASSERT_TRUE(runUntil([&] { return editor->media().audioURL(asset.id).has_value(); }, 60000));
    ASSERT_TRUE(editor->commitFrameSize(640, 360));
    editor->addAtPlayhead(DragPayload::asset(asset.id));
    ASSERT_EQ(editor->project().clips.size(), 2u);

    ASSERT_TRUE(editor->addCaptions());
    EXPECT_TRUE(editor->captionsTranscribing());
    EXPECT_TRUE(editor->captionBlocks().empty());
    // Read after addCaptions, so whatever that call recorded is already counted and only a later
    // step could change the number.
    const int edits = static_cast<int>(editor->history().undoStack().size());

    // No edit from here on: the arriving transcript alone brings the blocks.
    ASSERT_TRUE(runUntil([&] { return !editor->captionBlocks().empty(); }, 180000));
    EXPECT_FALSE(editor->captionsTranscribing());
    EXPECT_EQ(static_cast<int>(editor->history().undoStack().size()), edits);
    const auto blocks = editor->captionBlocks();
    std::string said;
    for (const CaptionBlock& block : blocks) said += block.text() + " ";
    // One word is enough here: the recogniser may mishear others without failing the test, and the
    // whole text is printed if "fox" is absent.
    EXPECT_NE(said.find("fox"), std::string::npos) << said;
    // The middle of the first block keeps the compared frame away from the moments where the
    // caption appears and disappears.
    const double shown = (blocks.front().start + blocks.front().end) / 2;

    // An export shows the caption; with the captions hidden the same frame differs.
    TempFolder out;
    ExportSettings settings;
    settings.height = 360;
    auto exportTo = [&](const std::filesystem::path& target) {
        Exporter exporter;
        exporter.exportTo(editor->project(), editor->media(), settings, target);
        // The exporter is local to this lambda, so the wait must end before it goes out of scope.
        // It also means the first export has finished before the captions are hidden for the
        // second.
        EXPECT_TRUE(runUntil([&] { return exporter.state().kind != Exporter::State::Kind::running; }, 60000));
        EXPECT_EQ(exporter.state(), Exporter::State::done(target)) << exporter.state().message;
    };
    exportTo(out / "captioned.mp4");
    editor->commitCaptionsHidden(true);
    exportTo(out / "plain.mp4");
    const auto captioned = exportedFrame(out / "captioned.mp4", shown);
    const auto plain = exportedFrame(out / "plain.mp4", shown);
    ASSERT_TRUE(captioned && plain);
    // At 640 x 360 there are 230400 pixels, so 300 is about 0.13 percent: small enough for a short
    // line of text, while the per-pixel limit filters out slight encoding differences.
    EXPECT_GT(differingPixels(*captioned, *plain), 300);
}

}  // namespace
}  // namespace lumivane::testsupport

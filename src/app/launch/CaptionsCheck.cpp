/*
 * Imports a file, captions it, and reports the blocks before and after an edit made through the
 * tool server. captionsCheck starts the import and returns; the import's callback places the
 * clips, asks for captions and spawns runCaptionsCheck. That task polls the model, writes the
 * picture, makes the edit and reports once at the end. The callback and the tool call hold guarded
 * pointers, since the routine or the editor may be gone by then.
 */
#include "app/launch/CaptionsCheck.h"

#include <QColor>
#include <QPainter>
#include <QPointer>

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "agents/FramePng.h"
#include "agents/MCPServer.h"
#include "editor/EditorModel.h"
#include "editor/launch/ImportCheck.h"
#include "editor/launch/LaunchReport.h"
#include "editor/launch/LaunchRoutine.h"
#include "platform/files/AtomicFile.h"
#include "render/CaptionRenderer.h"

namespace lumivane {

namespace {

constexpr double blocksLimit = 120;
constexpr double blocksPoll = 0.25;
constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr std::size_t linesAfterEdit = 4;

// The picture of the block, written to `file`; any failure on the way skips it silently.
void writeCaptionFrame(const CaptionBlock& block, const CaptionStyle& style, const std::filesystem::path& file) {
    const QByteArray png = FramePng::encode(captionFrame(block, style));
    if (!png.isEmpty()) (void)writeFileAtomically(file, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

// The path comes by value because the coroutine suspends, and the callback that passed it has
// returned by then.
LaunchTask runCaptionsCheck(LaunchRoutine& routine, int clipCount, std::filesystem::path picture) {
    EditorModel& model = routine.model();
    const double start = routine.clock();
    // The limit goes through the routine's scaled(), the poll interval is passed as it is. Running
    // out of time is no error: the report then says blocks=0.
    while (model.captionBlocks().empty() && routine.clock() - start < routine.scaled(blocksLimit))
        co_await routine.sleep(blocksPoll);
    // A copy, so the times used for the edit stay those of the blocks reported first.
    const std::vector<CaptionBlock> blocks = model.captionBlocks();

    std::string report = "CAPTIONS clips=" + std::to_string(clipCount) + " blocks=" + std::to_string(blocks.size()) +
                         " after " + std::to_string(static_cast<long long>(routine.clock() - start)) + "s\n";
    report += captionBlockLines(blocks);

    // Index 1 is the second block. The track is tested first because its style is read through the
    // optional.
    if (!blocks.empty() && model.project().captions)
        writeCaptionFrame(blocks[blocks.size() >= 2 ? 1 : 0], model.project().captions->style, picture);

    if (blocks.size() >= 3) {
        // "at" picks a caption by a time within it. For a second block from 1.0 to 2.0 that is
        // 1.5. The 0.01 puts the other time just inside the third block, clear of a boundary it
        // may share with the second.
        const nlohmann::json arguments = {
            {"edit", nlohmann::json::array({{{"at", (blocks[1].start + blocks[1].end) * 0.5}, {"text", "We made Lumivane"}},
                                            {{"at", blocks[2].start + 0.01}, {"text", ""}}})}};
        QPointer<EditorModel> editor(&model);
        const std::function<void(std::function<void(bool)>)> call = [editor, arguments](std::function<void(bool)> done) {
            // Answers even when the editor is gone, so the co_await below gets its result.
            if (!editor) return done(false);
            MCPServer::shared()
                .call("set_captions", arguments, editor.data(), std::nullopt, nullptr)
                .then([done](MCPToolOutcome outcome) { done(outcome.ok()); });
        };
        // completion turns the callback into something to await; done carries the bool that
        // becomes edited.
        auto calling = routine.completion<bool>(call);
        const bool edited = co_await calling;
        report += std::string("CAPTIONS edit via set_captions: ") + (edited ? "ok" : "failed") + "\n";
        // Read again from the model, as the edit doesn't change the copy in blocks.
        std::vector<CaptionBlock> after = model.captionBlocks();
        if (after.size() > linesAfterEdit) after.resize(linesAfterEdit);
        report += captionBlockLines(after);
    }
    routine.report(report);
}

}  // namespace

std::string captionBlockLines(const std::vector<CaptionBlock>& blocks) {
    std::string lines;
    for (const CaptionBlock& block : blocks) lines += reportText("  %.2f-%.2f  ", block.start, block.end) + block.text() + "\n";
    return lines;
}

QImage captionFrame(const CaptionBlock& block, const CaptionStyle& style) {
    QImage frame(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor::fromRgbF(0.45f, 0.5f, 0.55f));
    // A second word from 0.4 to 0.8 puts the picture at 0.6.
    const double at = block.words.size() >= 2 ? (block.words[1].start + block.words[1].end) * 0.5
                                              : (block.start + block.end) * 0.5;
    for (const CaptionLayer& layer : CaptionRenderer::layers({block}, style)) {
        // The start belongs to a layer and the end doesn't, so where one layer ends as the next
        // starts, the later one is taken.
        if (!(layer.start <= at && at < layer.end)) continue;
        if (const auto line = CaptionRenderer::image(layer.words, layer.lit, layer.style, frameWidth, frameHeight)) {
            QPainter painter(&frame);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(line->x, line->y, line->image);
        }
        // The first layer that covers the time settles the picture, even if it gave no image; the
        // frame then stays plain.
        break;
    }
    return frame;
}

LaunchTask captionsCheck(LaunchRoutine& routine) {
    const auto index = routine.arguments().indexOf("--captions-test");
    if (!index) co_return;
    const auto file = routine.arguments().pathAt(*index + 1);
    const auto picture = routine.arguments().pathAt(*index + 2);
    // Both paths must be there before anything is imported.
    if (!file || !picture) co_return;
    QPointer<LaunchRoutine> alive(&routine);
    routine.model().importURLs({*file}, false, [alive, picture = *picture](std::vector<MediaAsset> added) {
        // The routine is looked at first: with it gone, there is no model to reach.
        if (!alive || added.empty()) return;
        LaunchRoutine& routine = *alive;
        EditorModel& model = routine.model();
        // The clips go in before addCaptions, which needs them on the timeline.
        model.insertClips(launchClips(model, added[0].id, 0));
        const int clipCount = model.addCaptions(UuidSet{});
        routine.spawn(runCaptionsCheck(routine, clipCount, picture));
    });
}

}  // namespace lumivane

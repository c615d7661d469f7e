/*
 * Answers two picture requests as coroutines: arguments are checked first, the slow work is
 * wrapped in a callback for awaitCompletion, and the coroutine goes on with the result.
 * lookAtMedia draws its sheet on a shared background queue; getFrame has the editor render the
 * project it was handed and then encodes the image on that same queue. Bad arguments come back as
 * errors through Frame::attempt, and an empty optional or byte array means the work failed.
 */
#include "agents/tools/MCPPictureTools.h"

#include <QImage>
#include <QPointer>

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

#include "agents/ContactSheet.h"
#include "agents/FramePng.h"
#include "agents/MCPToolPieces.h"
#include "analysis/MediaNotes.h"
#include "editor/EditorModel.h"
#include "platform/dispatch/DispatchQueue.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;
using Sheet = std::optional<ContactSheet::Picture>;
using Image = std::optional<QImage>;

const std::string kEmptyTimeline = "The timeline is empty.";

// Contact sheets are read and drawn here, two at a time at most.
std::shared_ptr<DispatchQueue> pictureQueue() {
    // Made on the first call and then kept, so sheets and PNG encoding share one limit.
    static auto queue = DispatchQueue::concurrent("lumivane.agent-pictures", 2);
    return queue;
}

// "times": the numbers of the list in their order; none when it isn't a list or holds no number.
std::vector<double> requestedTimes(const nlohmann::json& arguments) {
    std::vector<double> times;
    const nlohmann::json* list = Frame::argument(arguments, "times");
    if (!list || !list->is_array()) return times;
    // Entries for which timeValue gives nothing are left out, so the result can be shorter than
    // the list.
    for (const auto& value : *list)
        if (const auto number = Frame::timeValue(&value, "times")) times.push_back(*number);
    return times;
}

// Builds the text that goes with the picture. A photo gets neither length nor labels; otherwise
// the labels follow the order of times, which must be the order of the drawn frames.
std::string sentence(const MediaAsset& asset, const std::vector<double>& times) {
    std::string text;
    if (asset.kind == MediaKind::image) {
        text = asset.name + ", a photo.";
    } else {
        text = asset.name + ", " + Frame::numberText(asset.contentLength()) + "s long. Frames at ";
        const auto labels = MCPToolPieces::frameLabels(times);
        for (std::size_t i = 0; i < labels.size(); ++i) text += (i ? ", " : "") + labels[i];
        text += ", left to right, top to bottom.";
    }
    const auto note = MediaNotes::note(asset.path);
    const auto notes = MCPToolPieces::savedNotesSentence(note ? std::optional<std::string>(note->text) : std::nullopt);
    return text + notes.value_or(" Save what you see with note_media.");
}

std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

}  // namespace

std::string MCPPictureTools::roundTripText(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    // Only digits and a minus sign means a whole number: 3 is written "3" and becomes "3.0". Text
    // with a point or an exponent, such as "2.25" or "1e+22", stays as it is.
    if (out.find_first_not_of("-0123456789") == std::string::npos) out += ".0";
    return out;
}

Task<MCPToolOutcome> MCPPictureTools::lookAtMedia(MCPToolContext context) {
    Result<MediaAsset> read = Frame::attempt([&] { return Frame::assetArgument(context.arguments(), context.project); });
    if (!read) co_return read.error();
    const MediaAsset asset = read.value();
    if (asset.kind == MediaKind::audio)
        co_return makeError(ErrorKind::badInput, asset.name + " is sound only; analyze_media finds its beats.");
    const auto count = Frame::integerArgument(context.arguments(), "frames");
    // Clamped as a 64-bit number before the cast to int, so a huge count can't wrap round. No
    // count gives 6; 0 or less gives 1.
    const int frames = static_cast<int>(std::clamp<std::int64_t>(count.value_or(6), 1, ContactSheet::maxFrames));
    Result<std::vector<double>> asked = Frame::attempt([&] { return requestedTimes(context.arguments()); });
    if (!asked) co_return asked.error();
    const std::vector<double> times = asked.value();

    std::function<void(std::function<void(Sheet)>)> start = [asset, frames, times](std::function<void(Sheet)> done) {
        pictureQueue()->async([asset, frames, times, done = std::move(done)] { done(ContactSheet::make(asset, frames, times)); });
    };
    const Sheet sheet = co_await awaitCompletion<Sheet>(start);
    if (!sheet) co_return makeError(ErrorKind::failed, "Couldn't look at " + asset.name + ".");
    // The labels come from the times the sheet reports, not from those asked for, so that they
    // match what was drawn.
    co_return MCPContent{MCPToolRegistry::image(base64(sheet->jpeg), "image/jpeg"),
                         MCPToolRegistry::text(sentence(asset, sheet->times))};
}

Task<MCPToolOutcome> MCPPictureTools::getFrame(MCPToolContext context) {
    if (context.project.clips.empty()) co_return makeError(ErrorKind::badInput, kEmptyTimeline);
    Result<std::optional<double>> asked = Frame::attempt([&] { return Frame::timeArgument(context.arguments(), "time"); });
    if (!asked) co_return asked.error();
    const double time = asked.value().value_or(context.playhead);
    // Turns null if the editor is destroyed before the render starts.
    QPointer<EditorModel> model(context.call.model);
    std::function<void(std::function<void(Image)>)> render = [model, project = context.project, time](std::function<void(Image)> done) {
        // done has to be called on this path too, or the waiting coroutine would never resume.
        if (!model) return done(std::nullopt);
        model->tasks().start(model->renderFrameImage(project, time), std::move(done));
    };
    const Image image = co_await awaitCompletion<Image>(render);
    // Stays empty when no image came back, so the one check below covers a failed render and a
    // failed encode.
    QByteArray png;
    if (image) {
        // Encoded off the main thread.
        std::function<void(std::function<void(QByteArray)>)> encode = [picture = *image](std::function<void(QByteArray)> done) {
            pictureQueue()->async([picture, done = std::move(done)] { done(FramePng::encode(picture)); });
        };
        png = co_await awaitCompletion<QByteArray>(encode);
    }
    if (png.isEmpty()) co_return makeError(ErrorKind::failed, "Couldn't render a frame at " + roundTripText(time) + "s.");
    co_return MCPContent{MCPToolRegistry::image(base64(png), "image/png"),
                         MCPToolRegistry::text("Frame at " + Frame::numberText(time) + "s.")};
}

}  // namespace lumivane

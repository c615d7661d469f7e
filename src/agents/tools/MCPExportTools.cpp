#include "agents/tools/MCPExportTools.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

#include "agents/MCPToolPieces.h"
#include "agents/tools/MCPProjectTools.h"
#include "editor/EditorModel.h"
#include "editor/MissingMedia.h"
#include "export/ExportQueue.h"
#include "export/ExportSettings.h"
#include "model/Utf8.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;
namespace fs = std::filesystem;

constexpr const char* kStillExporting = "still exporting; export_status says when it's done";

bool isFolder(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool taken(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

struct Request {
    Project project;
    ExportSettings settings;
    fs::path file;
    nlohmann::json answer;
};

// An export over media whose files are gone is made all the same, black or silent where those clips lie;
// the answer says which files and where, so that it never passes for a complete one.
void sayWhatIsMissing(nlohmann::json& answer, const Project& exported) {
    const std::vector<MissingMedia> missing = missingMediaIn(exported);
    if (missing.empty()) return;
    auto list = nlohmann::json::array();
    for (const MissingMedia& item : missing) {
        auto spans = nlohmann::json::array();
        for (const TimeRange& span : item.spans) spans.push_back({Frame::threeDecimals(span.lower), Frame::threeDecimals(span.upper)});
        list.push_back({{"asset_id", item.asset.id.string()}, {"name", item.asset.name}, {"path", item.asset.path}, {"spans", spans}});
    }
    answer["missing_media"] = std::move(list);
    answer["note"] = missingMediaSentence(missing);
}

// Everything "export" checks and decides before it queues anything, once the call is through the
// editor's door: the project is the one a person's gesture left as its own step.
Request prepare(MCPToolContext& context) {
    EditorModel& model = context.model();
    Request request;
    request.project = model.project();
    const Project& project = request.project;
    if (project.clips.empty()) refuse("The timeline is empty.");

    const nlohmann::json& args = context.arguments();
    ExportSettings& settings = request.settings;
    settings.format = Frame::stringArgument(args, "format") == "audio" ? ExportSettings::Format::wav : ExportSettings::Format::mp4;
    if (const auto shape = Frame::stringArgument(args, "shape")) {
        const auto known = enumFromRaw<ExportSettings::Shape>(*shape);
        if (!known) refuse("shape is original, vertical, square or portrait.");
        settings.shape = *known;
    }
    if (const auto height = Frame::integerArgument(args, "height")) {
        if (*height < 144 || *height > 4320) refuse("height is 144\u20264320.");
        settings.height = static_cast<int>(*height);
    }
    settings.codec = Frame::stringArgument(args, "codec") == "hevc" ? ExportSettings::Codec::hevc : ExportSettings::Codec::h264;
    settings.quality = Frame::stringArgument(args, "quality") == "web" ? ExportSettings::Quality::web : ExportSettings::Quality::high;
    settings.includeAudio = Frame::boolArgument(args, "include_audio").value_or(true);
    if (const auto loudness = Frame::numberArgument("loudness", args)) {
        if (*loudness < -40 || *loudness > -5) refuse("loudness is a LUFS target, -40\u2026-5 (like -14).");
        settings.loudness = *loudness;
    }
    settings.rangeOnly = Frame::boolArgument(args, "range_only") == true;
    if (settings.rangeOnly && !MCPProjectTools::inOutRange(project)) refuse("There's no in/out range; set_in_out sets one.");
    settings.reframe.x = std::clamp(Frame::numberArgument("reframe_x", args).value_or(0.5), 0.0, 1.0);
    settings.reframe.y = std::clamp(Frame::numberArgument("reframe_y", args).value_or(0.5), 0.0, 1.0);
    if (settings.format == ExportSettings::Format::wav && !MCPToolPieces::hasAudioClip(project))
        refuse("There's no sound on the timeline.");
    // An agent's export never goes over a file, not even one that turns up while it runs.
    settings.replacesFile = false;

    const fs::path folder = MCPExportTools::exportFolder(project, model);
    const std::string base = MCPExportTools::cleanedName(
        Frame::stringArgument(args, "name").value_or(project.exportName.value_or(model.displayName())), model.displayName());
    request.file = MCPExportTools::freeFile(folder, base, std::string(settings.fileExtension()), model);
    if (request.file.parent_path() != folder) refuse("That name can't be used for a file.");

    const Project exported = settings.exportProject(project);
    std::string size = "audio";
    if (settings.format == ExportSettings::Format::mp4) {
        const auto [width, height] = settings.outputSize(exported);
        size = std::to_string(static_cast<long long>(width)) + "\u00D7" + std::to_string(static_cast<long long>(height));
    }
    request.answer = {{"file", request.file.string()}, {"size", size}, {"status", "started"}};
    sayWhatIsMissing(request.answer, exported);
    return request;
}

}  // namespace

fs::path MCPExportTools::exportFolder(const Project& project, EditorModel& model) {
    if (project.exportDir && isFolder(*project.exportDir)) return fs::path(*project.exportDir).lexically_normal();
    if (const auto& file = model.fileURL(); file && isFolder(file->parent_path()))
        return fs::absolute(*file).parent_path().lexically_normal();
    const fs::path videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString();
    if (isFolder(videos)) return videos.lexically_normal();
    return fs::path(QDir::homePath().toStdString()).lexically_normal();
}

std::string MCPExportTools::cleanedName(const std::string& name, const std::string& displayName) {
    std::string out(trimmedOfWhiteSpace(name));
    for (char& c : out)
        if (c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '-';
    out.erase(0, out.find_first_not_of('.') == std::string::npos ? out.size() : out.find_first_not_of('.'));
    return out.empty() ? displayName : out;
}

fs::path MCPExportTools::freeFile(const fs::path& folder, const std::string& base, const std::string& extension,
                                  EditorModel& model) {
    const auto& items = model.exports().items();
    const auto isFree = [&](const fs::path& candidate) {
        return !taken(candidate) &&
               std::none_of(items.begin(), items.end(), [&](const ExportQueue::Item& item) { return item.url == candidate; });
    };
    fs::path candidate = folder / (base + "." + extension);
    for (int counter = 2; !isFree(candidate); ++counter)
        candidate = folder / (base + " " + std::to_string(counter) + "." + extension);
    return candidate;
}

Task<MCPToolOutcome> MCPExportTools::exportTool(MCPToolContext context, const MCPToolSeams* seams) {
    if (context.onDraft())
        co_return makeError(ErrorKind::unsupported,
                            "export isn't available while making a Magic edit; the person can export it when it's done.");
    const Result<void> free = co_await Frame::waitForStage(context);
    if (!free) co_return free.error();
    Result<Request> prepared = Frame::attempt([&] { return prepare(context); });
    if (!prepared) co_return prepared.error();
    Request request = std::move(prepared.value());
    QPointer<EditorModel> model(context.call.model);
    model->exports().add(request.project, model->media(), request.settings, request.file);
    if (Frame::boolArgument(context.arguments(), "wait") != true) co_return Frame::jsonContent(request.answer);

    using Kind = ExportQueue::Status::Kind;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        co_await sleepOnMain(seams->exportLook);
        const ExportQueue::Item* item = nullptr;
        if (model)
            for (const auto& candidate : model->exports().items())
                if (candidate.url == request.file) {
                    item = &candidate;
                    break;
                }
        if (!item) break;
        if (item->status.kind == Kind::done || item->status.kind == Kind::cancelled) {
            request.answer["status"] = item->status.kind == Kind::done ? "done" : "cancelled";
            co_return Frame::jsonContent(request.answer);
        }
        if (item->status.kind == Kind::failed)
            co_return makeError(ErrorKind::failed, "The export failed: " + item->status.message);
        if (std::chrono::steady_clock::now() - started >= seams->exportWait) break;
    }
    request.answer["status"] = kStillExporting;
    co_return Frame::jsonContent(request.answer);
}

MCPContent MCPExportTools::exportStatus(MCPToolContext& context) {
    const ExportQueue& queue = context.model().exports();
    if (queue.items().empty())
        return Frame::jsonContent(
            {{"exports", nlohmann::json::array()}, {"note", "Nothing exporting, and nothing finished recently."}});
    return Frame::jsonContent({{"exports", MCPToolPieces::exportItemsJSON(queue.items(), queue.progress())}});
}

}  // namespace lumivane

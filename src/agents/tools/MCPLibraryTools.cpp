#include "agents/tools/MCPLibraryTools.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <system_error>

#include "agents/MCPDraft.h"
#include "agents/MCPToolPieces.h"
#include "agents/MediaDownload.h"
#include "analysis/MediaNotes.h"
#include "editor/EditorModel.h"
#include "model/Enums.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;
namespace fs = std::filesystem;
using Assets = std::vector<MediaAsset>;
using ImportDone = std::function<void(Assets)>;

// (Kept out of the co_return expressions, where GCC 12 trips over string literals.)
const std::string kNoURL = "url is needed: the https link to the audio file.";
const std::string kNotAdded = "Downloaded it, but couldn't add it to the library.";
const std::string kAddedNote = "In the library now; add it with add_clip.";

// Trims spaces and tabs at both ends, leaving line breaks where they stand.
std::string trimmedKeepingLineBreaks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\v\f");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\v\f") - first + 1);
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\v\f\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\v\f\r\n") - first + 1);
}

bool within(const fs::path& file, const fs::path& root) {
    const auto relative = file.lexically_normal().lexically_relative(root.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// The editor's importer, awaited: the assets it reports that were not in the library before.
Task<Assets> importAndWait(EditorModel& model, std::vector<fs::path> urls) {
    std::set<Uuid> before;
    for (const auto& asset : model.project().assets) before.insert(asset.id);
    QPointer<EditorModel> editor(&model);
    std::function<void(ImportDone)> start = [editor, urls = std::move(urls)](ImportDone done) {
        if (!editor) return done({});
        editor->importURLs(urls, false, std::move(done));
    };
    const Assets reported = co_await awaitCompletion<Assets>(start);
    Assets added;
    for (const auto& asset : reported)
        if (!before.contains(asset.id) &&
            std::none_of(added.begin(), added.end(), [&](const MediaAsset& a) { return a.id == asset.id; }))
            added.push_back(asset);
    co_return added;
}

}  // namespace

nlohmann::json MCPLibraryTools::itemJSON(const MediaAsset& asset) {
    nlohmann::json item = {{"id", asset.id.string()},
                           {"name", asset.name},
                           {"kind", std::string(rawValue(asset.kind))},
                           {"path", asset.path}};
    if (asset.kind != MediaKind::image) item["duration"] = Frame::threeDecimals(asset.duration);
    if (asset.kind != MediaKind::audio) {
        item["width"] = asset.width;
        item["height"] = asset.height;
    }
    if (asset.kind == MediaKind::video) {
        item["fps"] = Frame::threeDecimals(asset.fps);
        item["has_audio"] = asset.hasAudio;
    }
    return item;
}

Task<MCPToolOutcome> MCPLibraryTools::importMedia(MCPToolContext context) {
    Result<std::vector<fs::path>> checked = Frame::attempt([&] {
        Frame::notInMagicEdit(context.onDraft(), "import_media");
        const auto given = Frame::stringListArgument(context.arguments(), "paths").value_or(std::vector<std::string>{});
        std::vector<fs::path> urls;
        std::vector<std::string> missing;
        for (auto url : MCPToolPieces::importURLs(given, QDir::homePath().toStdString())) {
            std::error_code error;
            url = fs::absolute(url, error).lexically_normal();
            if (!fs::exists(url, error)) missing.push_back(url.string());
            urls.push_back(url);
        }
        if (!missing.empty()) {
            std::string text = "No file at ";
            for (std::size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : "") + missing[i];
            refuse(text);
        }
        return urls;
    });
    if (!checked) co_return checked.error();
    const std::vector<fs::path> urls = std::move(checked.value());
    if (urls.empty()) {
        const nlohmann::json nothing = {{"imported", nlohmann::json::array()}, {"failed", 0}};
        co_return Frame::jsonContent(nothing);
    }

    const Assets added = co_await importAndWait(context.model(), urls);
    auto imported = nlohmann::json::array();
    for (const auto& asset : added) imported.push_back(itemJSON(asset));
    // A path counts as failed when nothing it names was added: a file that wasn't taken, or a folder
    // that brought nothing new.
    const auto failed = std::count_if(urls.begin(), urls.end(), [&](const fs::path& url) {
        return std::none_of(added.begin(), added.end(), [&](const MediaAsset& a) {
            return fs::path(a.path).lexically_normal() == url || within(a.path, url);
        });
    });
    const nlohmann::json answer = {{"imported", imported}, {"failed", failed}};
    co_return Frame::jsonContent(answer);
}

Task<MCPToolOutcome> MCPLibraryTools::downloadMedia(MCPToolContext context, const MCPToolSeams* seams) {
    const nlohmann::json& args = context.arguments();
    const std::string link = trimmedKeepingLineBreaks(Frame::stringArgument(args, "url").value_or(""));
    const QUrl parsed(QString::fromStdString(link), QUrl::StrictMode);
    if (link.empty() || !parsed.isValid() || parsed.scheme().isEmpty())
        co_return makeError(ErrorKind::badInput, kNoURL);

    QPointer<EditorModel> model(context.call.model);
    MediaDownload::Request request;
    request.link = link;
    request.name = Frame::stringArgument(args, "name");
    request.sourcePage = Frame::stringArgument(args, "source_page");
    request.licence = Frame::stringArgument(args, "licence");
    request.folder = MediaDownload::folder(model->fileURL());
    const Result<fs::path> stored = co_await MediaDownload::fetch(std::move(request), seams->download);
    if (!stored) co_return makeError(ErrorKind::failed, stored.error().message);
    if (!model) co_return makeError(ErrorKind::failed, kNotAdded);

    std::vector<fs::path> urls{*stored};
    const Assets added = co_await importAndWait(*model, std::move(urls));
    if (added.empty()) co_return makeError(ErrorKind::failed, kNotAdded);
    if (context.call.draft) context.call.draft->addAsset(added.front());
    nlohmann::json item = itemJSON(added.front());
    item["saved_to"] = stored->string();
    const nlohmann::json answer = {{"added", item}, {"note", kAddedNote}};
    co_return Frame::jsonContent(answer);
}

MCPContent MCPLibraryTools::noteMedia(MCPToolContext& context) {
    const MediaAsset asset = Frame::assetArgument(context.arguments(), context.project);
    const std::string notes = trimmed(Frame::stringArgument(context.arguments(), "notes").value_or(""));
    if (notes.empty()) refuse("Give notes: what's in it, with times.");
    std::optional<std::string> by;
    if (context.call.client) by = context.clientName;
    MediaNotes::save(notes, asset.path, by);
    // Saving is silent about failures; reading the note back tells whether it was written.
    const auto saved = MediaNotes::note(asset.path);
    if (!saved || !notes.starts_with(saved->text) || saved->by != by) refuse("Couldn't save the note.");
    return Frame::textContent("Saved. list_media will show it with " + asset.name + ".");
}

}  // namespace lumivane

#include "agents/tools/MCPLibraryTools.h"

#include <QDir>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <array>
#include <map>
#include <filesystem>
#include <functional>
#include <set>
#include <system_error>

#include "agents/MCPDraft.h"
#include "agents/MCPToolPieces.h"
#include "agents/MediaDownload.h"
#include "analysis/MediaAnalysis.h"
#include "analysis/MediaNotes.h"
#include "editor/EditorModel.h"
#include "editor/MediaTree.h"
#include "editor/MissingMedia.h"
#include "media/MediaStore.h"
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

constexpr std::array<std::string_view, 8> kSearchStopWords{"a", "an", "the", "of", "in", "on", "at", "with"};

}  // namespace

std::set<std::string> MCPLibraryTools::commonTags(const std::vector<SceneTags>& tagged) {
    std::set<std::string> common;
    if (tagged.size() < 4) return common;
    std::map<std::string, std::size_t> carriers;
    for (const auto& tags : tagged) {
        std::set<std::string> names;
        for (const auto& tag : tags.tags) names.insert(tag.name);
        for (const auto& name : names) ++carriers[name];
    }
    for (const auto& [name, count] : carriers)
        if (static_cast<double>(count) >= 0.6 * static_cast<double>(tagged.size())) common.insert(name);
    return common;
}

std::string MCPLibraryTools::cutText(const std::string& text, int count) {
    const QString whole = QString::fromStdString(text);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, whole);
    for (int seen = 0; seen < count; ++seen)
        if (characters.toNextBoundary() < 0) return text;
    if (characters.position() >= whole.size()) return text;
    return whole.left(characters.position()).toStdString() + "\u2026";
}

MCPContent MCPLibraryTools::listMedia(MCPToolContext& context) {
    const Project& project = context.project;
    MediaStore& media = context.model().media();
    std::vector<std::optional<SceneTags>> tags;
    std::vector<SceneTags> tagged;
    for (const auto& asset : project.assets) {
        tags.push_back(MediaAnalysis::sceneTags(media, asset.id));
        if (tags.back() && !tags.back()->tags.empty()) tagged.push_back(*tags.back());
    }
    const auto common = commonTags(tagged);
    const MediaTree tree(project);

    auto list = nlohmann::json::array();
    std::size_t index = 0;
    for (const auto& asset : project.assets) {
        nlohmann::json item = itemJSON(asset);
        if (const auto& itemTags = tags[index++]; itemTags && !itemTags->tags.empty()) {
            auto shows = nlohmann::json::array();
            for (const auto& name : itemTags->topNames(20))
                if (!common.contains(name) && shows.size() < 8) shows.push_back(name);
            if (!shows.empty()) item["shows"] = shows;
        }
        if (const auto note = MediaNotes::note(asset.path)) item["notes"] = note->text;
        if (const auto transcript = MediaAnalysis::transcript(media, asset)) {
            item["speech"] = !transcript->words.empty();
            if (!transcript->words.empty()) item["says"] = cutText(Transcript::text(transcript->words), 120);
        }
        if (const auto place = tree.place().find(asset.id); place != tree.place().end())
            item["folder"] = tree.folderTitle(place->second);
        // What the window's missing-media alert tells the person, an agent reads here.
        if (isMissingOnDisk(asset)) item["missing"] = true;
        list.push_back(std::move(item));
    }
    return Frame::jsonContent(list);
}

MCPContent MCPLibraryTools::searchMedia(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    std::string shows = trimmedKeepingLineBreaks(Frame::stringArgument(args, "shows").value_or(""));
    std::transform(shows.begin(), shows.end(), shows.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string said = trimmedKeepingLineBreaks(Frame::stringArgument(args, "said").value_or(""));
    if (shows.empty() && said.empty()) refuse("Give shows and/or said.");
    std::vector<std::string> words;
    for (auto& word : MCPToolPieces::searchWords(shows))
        if (std::find(kSearchStopWords.begin(), kSearchStopWords.end(), word) == kSearchStopWords.end())
            words.push_back(std::move(word));

    MediaStore& media = context.model().media();
    auto found = nlohmann::json::array();
    int unlooked = 0;
    int unheard = 0;
    for (const auto& asset : context.project.assets) {
        nlohmann::json hit = {{"asset_id", asset.id.string()}, {"name", asset.name}};
        if (!words.empty()) {
            const SceneTags tags = MediaAnalysis::sceneTags(media, asset.id).value_or(SceneTags{});
            if (tags.tags.empty() && asset.kind != MediaKind::audio) ++unlooked;
            std::string name = asset.name;
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const bool fits = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
                return name.find(word) != std::string::npos || tags.matches(word, false);
            });
            if (!fits) continue;
            std::vector<MCPToolPieces::ShotTag> matched;
            for (const auto& word : words)
                for (const auto& tag : tags.matching(word))
                    matched.push_back({tag.name, std::vector<double>(tag.times.begin(), tag.times.begin() + std::min<std::size_t>(8, tag.times.size()))});
            if (!matched.empty()) hit["shows"] = MCPToolPieces::shotMatchesJSON(matched);
        }
        if (!said.empty()) {
            if (asset.kind == MediaKind::image) continue;
            const auto transcript = MediaAnalysis::transcript(media, asset);
            if (!transcript) {
                ++unheard;
                continue;
            }
            auto places = Transcript::phraseMatches(said, transcript->words);
            if (places.empty()) continue;
            if (places.size() > 10) places.resize(10);
            std::vector<MCPToolPieces::SpeechMatch> matches;
            for (const auto& place : places) matches.push_back({place.start, place.end, place.context});
            hit["said"] = MCPToolPieces::speechMatchesJSON(matches);
        }
        found.push_back(std::move(hit));
    }
    nlohmann::json answer = {{"found", found}, {"times", "Seconds in each file, like source_start."}};
    std::vector<std::string> parts;
    if (unlooked == 1) parts.push_back("1 item hasn't been looked through yet");
    if (unlooked > 1) parts.push_back(std::to_string(unlooked) + " items haven't been looked through yet");
    if (unheard > 0) parts.push_back(std::to_string(unheard) + " haven't been heard yet (get_transcript hears one now)");
    if (!parts.empty()) {
        std::string note;
        for (std::size_t i = 0; i < parts.size(); ++i) note += (i ? "; " : "") + parts[i];
        answer["note"] = note + ".";
    }
    return Frame::jsonContent(answer);
}

nlohmann::json MCPLibraryTools::itemJSON(const MediaAsset& asset) {
    nlohmann::json item = {{"id", asset.id.string()},
                           {"name", asset.name},
                           {"kind", std::string(rawValue(asset.kind))},
                           {"path", asset.path}};
    if (asset.kind != MediaKind::image) {
        item["duration"] = Frame::threeDecimals(asset.contentLength());
        // A file whose tracks begin late: its content lies in these seconds of the file.
        if (asset.firstSecond() > 0) {
            item["source_start"] = Frame::threeDecimals(asset.firstSecond());
            item["source_end"] = Frame::threeDecimals(asset.endSecond);
        }
    }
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

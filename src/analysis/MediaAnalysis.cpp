/*
 * Turns the store's signals into queued analysis work, and answers lookups by first finding the
 * URL an asset's results are filed under. Scene tags and transcripts are keyed by the URL the
 * signal carries, while settled videos and long sounds are warmed by their playable path, or by
 * the asset's own path when it has none. An asset without a URL in the store gives an empty answer
 * before any result store is asked.
 */
#include "analysis/MediaAnalysis.h"

#include "analysis/AnalysisWarmer.h"

namespace lumivane::MediaAnalysis {

// A second call for the same store would connect each lambda again, so every signal would then be
// handled twice.
void follow(MediaStore& store, Transcripts& transcripts) {
    QObject::connect(&store, &MediaStore::imageOpened, &store, [](const std::string& url) {
        SceneTagStore::shared().enqueue(url, false, {});
        AnalysisWarmer::shared().warm(url, MediaKind::image, false);
    });
    QObject::connect(&store, &MediaStore::videoSettled, &store, [](const std::string& url, const MediaAsset& asset) {
        SceneTagStore::shared().enqueue(url, true, sourceBounds(asset, false));
        AnalysisWarmer::shared().warm(asset.playablePath.value_or(asset.path), asset.kind, false);
    });
    // With the transcript store as the receiver, Qt drops the connection when either object is
    // destroyed, so the captured reference is not used after its end.
    QObject::connect(&store, &MediaStore::soundSettled, &transcripts,
                     [&transcripts](const std::string& url) { transcripts.enqueue(url, false); });
    QObject::connect(&store, &MediaStore::longSoundOpened, &store, [](const MediaAsset& asset) {
        AnalysisWarmer::shared().warm(asset.playablePath.value_or(asset.path), asset.kind, true);
    });
    QObject::connect(&store, &MediaStore::filesForgotten, &transcripts, [&transcripts](const std::vector<std::string>& urls) {
        for (const std::string& url : urls) {
            SceneTagStore::shared().forget(url);
            transcripts.forget(url);
            AnalysisWarmer::shared().queued.erase(url);
        }
    });
}

std::optional<SceneTags> sceneTags(const MediaStore& store, const Uuid& id) {
    const auto tags = sharedSceneTags(store, id);
    return tags ? std::optional<SceneTags>(*tags) : std::nullopt;
}

std::shared_ptr<const SceneTags> sharedSceneTags(const MediaStore& store, const Uuid& id) {
    auto url = store.tagURLs.find(id);
    if (url == store.tagURLs.end()) return nullptr;
    const auto runtime = store.runtimes.find(id);
    // An asset with no runtime, or whose content start is unknown, is looked up with 0.
    const double first = runtime == store.runtimes.end() ? 0 : runtime->second->contentStart().value_or(0);
    return SceneTagStore::shared().sharedTags(url->second, first);
}

std::shared_ptr<const Transcript> transcript(const MediaStore& store, const MediaAsset& asset, Transcripts& transcripts) {
    if (auto url = store.audioURL(asset.id)) return transcripts.transcript(*url);
    return nullptr;
}

std::shared_ptr<const std::string> transcriptSearchText(const MediaStore& store, const MediaAsset& asset) {
    if (auto url = store.audioURL(asset.id)) return Transcripts::shared().searchText(*url);
    return nullptr;
}

}  // namespace lumivane::MediaAnalysis

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analysis/SceneTagStore.h"
#include "analysis/Transcripts.h"
#include "media/MediaStore.h"

namespace lumivane {

// The analyses that follow the media store's files: scene tags, transcripts and the clip and music
// analysis, looked up and started by the files the store has open.
namespace MediaAnalysis {

// Starts and forgets the analyses as the store opens, settles and forgets its files: scene tags and
// the analysis of pictures when opened and of videos once settled, the transcript of sound once
// settled, the music analysis of long sound alone when opened. Made once for each store whose files
// are analysed (the editor's, the self-test's), with the transcript store its sound goes to. Main thread.
void follow(MediaStore& store, Transcripts& transcripts = Transcripts::shared());

// The scene tags of the asset's picture file, from the tag store's memory or cache; none when the
// asset's file is not open or has no tags yet.
std::optional<SceneTags> sceneTags(const MediaStore& store, const Uuid& id);
// The same, shared with the tag store (null for none).
std::shared_ptr<const SceneTags> sharedSceneTags(const MediaStore& store, const Uuid& id);

// The transcript of the asset's opened sound from the transcript store's memory or cache (never
// started here); null when the asset is not open, has no sound or has no transcript yet.
std::shared_ptr<const Transcript> transcript(const MediaStore& store, const MediaAsset& asset,
                                             Transcripts& transcripts = Transcripts::shared());

// The same transcript's search text, kept by the transcript store (Transcripts::searchText).
std::shared_ptr<const std::string> transcriptSearchText(const MediaStore& store, const MediaAsset& asset);

}  // namespace MediaAnalysis

}  // namespace lumivane

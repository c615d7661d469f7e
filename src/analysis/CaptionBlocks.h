#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "analysis/Transcript.h"
#include "model/Project.h"

namespace lumivane {

class MediaStore;

// The caption blocks of a whole project, worked out afresh on every call from its captioned clips, its
// fixes and the transcripts a lookup gives: a transcript that arrives, a trim or a speed change shows at
// the next call. Nothing is stored.

// A media asset's transcript, or null when there is none (yet).
using TranscriptLookup = std::function<std::shared_ptr<const Transcript>(const MediaAsset&)>;

// The clips whose captions show: none without a caption track; else the captioned audio clips that are
// neither freeze frames nor reversed, in project order.
std::vector<Clip> captionedClips(const Project& project);

// The blocks of every captioned clip whose asset has a transcript with words, sorted by start (earlier
// clips first among equal starts); a block running into the next is cut back to that one's start, but
// keeps 0.05 s. A word is placed where it is heard: transcripts count the file's own seconds, as a clip's
// source seconds do. Pure; any thread.
std::vector<CaptionBlock> captionBlocksUsing(const Project& project, const TranscriptLookup& lookup);

// With the standard lookup: the asset's transcript through the media store (its opened sound file, then
// the shared transcript store's memory or cache; no transcription is ever started). Main thread.
std::vector<CaptionBlock> captionBlocks(const Project& project, MediaStore& media);

// With one transcript standing for every asset's (the self-test captions from a known transcript).
std::vector<CaptionBlock> captionBlocksFromTranscripts(const Project& project, const Transcript& transcript);

}  // namespace lumivane

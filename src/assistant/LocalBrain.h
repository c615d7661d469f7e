#pragma once

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/LocalRecipe.h"
#include "assistant/LocalTags.h"
#include "model/MediaAsset.h"
#include "model/Result.h"
#include "platform/dispatch/MainTask.h"
#include "platform/llm/ModelEndpoint.h"

namespace lumivane {

class EditorModel;

// The model path of the on-computer assistant: a request that no rule reader claims is turned into a
// recipe by the language model on this computer (the optional OpenAI-compatible loopback server of
// "localModelURL"), which fills seven settings under a fixed schema. The answer is held against the
// request's own words, the media the request names are resolved, and the library's scene tags add what
// the request wants to see. One request, one exchange, no history.
//
// Thread contract: main thread; only the HTTP exchanges run on a worker.
struct LocalBrain {
    // The sentences that say why the model can't be asked.
    static constexpr std::string_view offSentence =
        "Turn on a model on this computer in Settings \u25B8 Magic to describe what you want.";
    static constexpr std::string_view unreachableSentence =
        "Describing what you want needs the model server on this computer to be running.";
    static constexpr std::string_view notReadySentence = "The model on this computer is still getting ready.";
    static constexpr std::string_view otherSentence =
        "Describing what you want needs an OpenAI-compatible model server on this computer.";
    // Begins the reply when the exchange fails; our own description of what went wrong follows.
    static constexpr std::string_view couldNotRead = "The model on this computer couldn't read that: ";
    // The kind of read's error when the model can't be asked (every other failure is `failed`).
    static constexpr ErrorKind unavailableKind = ErrorKind::notFound;
    static constexpr double answerSeconds = 120;
    static constexpr double probeSeconds = 3;

    // None when the model can be asked, else the sentence that says why not: off (no endpoint, or one
    // off loopback) at once, else after a GET of its "models" (refused or silent: unreachable; 503: still
    // getting ready; anything but 200 with a JSON object: not a server we can use).
    static MainTask<std::optional<std::string>> unavailableReason(std::optional<ModelEndpoint> endpoint);

    // The recipe the request asks for, or an error whose message is the sentence to show: when the model
    // can't be asked at all, of kind `unavailableKind` with unavailableReason's sentence. The request is
    // the plain text (mentions written out); `mentionedMedia` the @-mentioned media; `hasPictures` whether
    // the project has a video or image clip; the tags come through the lookup. Candidates and tags are
    // looked at before availability is asked; a failure changes nothing. `pickedMedia`: those of the
    // mentioned media picked from the list; the name such a mention is written out with names no other
    // file of that name (ignoring case).
    static MainTask<Result<LocalRecipe>> read(QString request, std::vector<MediaAsset> library,
                                              std::set<Uuid> mentionedMedia, bool hasPictures,
                                              std::optional<ModelEndpoint> endpoint, localtags::TagLookup tags,
                                              std::set<Uuid> pickedMedia = {});
    // The same for the editor: its preferences name the model, its media store's files have the tags.
    static MainTask<Result<LocalRecipe>> read(QString request, std::vector<MediaAsset> library,
                                              std::set<Uuid> mentionedMedia, bool hasPictures, EditorModel& editor,
                                              std::set<Uuid> pickedMedia = {});

    // The model's seven settings as it answered them, before they are held against the request.
    struct Answer {
        int seconds = 0;
        std::string pace, look, music, frame, cannotDo, mediaAction;
    };
    // Reads the model's text: one JSON object (a Markdown code fence around it allowed) with all seven
    // fields of their types; none otherwise. A number of seconds is truncated and kept to 0…900.
    static std::optional<Answer> answerFrom(std::string_view text);

    // The instructions for the model: what it may set, and the names of all library files.
    static std::string instructions(const std::vector<MediaAsset>& library);
    // The JSON schema of the seven settings, with their descriptions and allowed values.
    static const nlohmann::ordered_json& answerSchema();

    // The request's words of 3 or more characters that are not stop words, in order, repeats kept.
    static std::vector<std::string> contentWords(const QString& request);
    // Per video of the list with tags matching any of the words: the times of those tags, sorted, distinct.
    static std::map<Uuid, std::vector<double>> tagMoments(const std::vector<std::string>& words,
                                                          const std::vector<MediaAsset>& media,
                                                          const localtags::TagLookup& tags);
};

}  // namespace lumivane

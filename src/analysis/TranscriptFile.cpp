#include "analysis/TranscriptFile.h"

#include <nlohmann/json.hpp>

#include "platform/files/AtomicFile.h"
#include "platform/json/OutsideJson.h"

namespace lumivane::TranscriptFile {

namespace {

// Far beyond the transcript of any real recording (a day of speech is about 10 MB).
constexpr std::size_t largestFile = 256u << 20;

}  // namespace

std::string encode(const Transcript& transcript) {
    nlohmann::json words = nlohmann::json::array();
    for (const Transcript::Word& word : transcript.words)
        words.push_back({{"start", word.start}, {"end", word.end}, {"text", word.text}});
    const nlohmann::json file{{"words", std::move(words)}, {"language", transcript.language}};
    // Bytes that are not UTF-8 are written as U+FFFD rather than failing the whole file.
    return file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Transcript> decode(const std::string& bytes) {
    const nlohmann::json file = parseOutsideJson(bytes);
    if (!file.is_object()) return std::nullopt;
    const auto words = file.find("words");
    const auto language = file.find("language");
    if (words == file.end() || !words->is_array() || language == file.end() || !language->is_string())
        return std::nullopt;
    Transcript transcript;
    transcript.language = language->get<std::string>();
    transcript.words.reserve(words->size());
    for (const nlohmann::json& word : *words) {
        if (!word.is_object()) return std::nullopt;
        const auto start = word.find("start");
        const auto end = word.find("end");
        const auto text = word.find("text");
        if (start == word.end() || !start->is_number() || end == word.end() || !end->is_number() ||
            text == word.end() || !text->is_string())
            return std::nullopt;
        transcript.words.push_back({start->get<double>(), end->get<double>(), text->get<std::string>()});
    }
    return transcript;
}

std::optional<Transcript> read(const std::filesystem::path& path) {
    auto loaded = load(path);
    if (!loaded) return std::nullopt;
    return std::move(loaded.value());
}

Result<Transcript> load(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path, largestFile);
    if (!bytes) return bytes.error();
    auto decoded = decode(*bytes);
    if (!decoded) return makeError(ErrorKind::badInput, "“" + path.string() + "” is not a transcript.");
    return std::move(*decoded);
}

Result<void> write(const Transcript& transcript, const std::filesystem::path& path) {
    return writeFileAtomically(path, encode(transcript));
}

}  // namespace lumivane::TranscriptFile

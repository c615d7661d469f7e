#include "library/LibrarySearch.h"

#include <QRegularExpression>
#include <QString>

#include "analysis/TextUnits.h"

namespace lumivane {

namespace {

std::string lowered(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

bool has(std::string_view text, std::string_view mark) { return text.find(mark) != std::string_view::npos; }

}  // namespace

std::string trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

const std::string& LibrarySearch::WordCache::searchText(const std::shared_ptr<const Transcript>& transcript) {
    auto found = texts_.find(transcript.get());
    if (found == texts_.end())
        found = texts_.emplace(transcript.get(), Entry{transcript, Transcript::searchText(transcript->words)}).first;
    return found->second.text;
}

LibrarySearch::LibrarySearch(std::string typed) : typed_(std::move(typed)), query_(trimSpacesAndTabs(typed_)) {
    if (query_.empty()) return;
    static const QRegularExpression quoted(QStringLiteral("[\"\u201C\u201D]([^\"\u201C\u201D]*)[\"\u201C\u201D]?"));
    const QString query = QString::fromStdString(query_);
    QString rest;
    qsizetype from = 0;
    for (auto it = quoted.globalMatch(query); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        rest += query.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const std::string phrase = match.captured(1).trimmed().toStdString();
        if (!phrase.empty()) {
            phrases_.push_back(phrase);
            phraseWords_.push_back(lowercasedWords(phrase));
        }
    }
    rest += query.mid(from);
    rest_ = rest.trimmed().toStdString();
    const std::string lower = lowered(rest_);
    for (std::size_t at = 0; at <= lower.size();) {
        const std::size_t space = std::min(lower.find(' ', at), lower.size());
        if (space > at) words_.push_back(lower.substr(at, space - at));
        at = space + 1;
    }
}

bool LibrarySearch::saysSpeech() const { return has(typed_, "\"") || has(typed_, "\u201C"); }

bool LibrarySearch::matches(const MediaAsset& asset, const Sources& sources, WordCache* cache) const {
    if (!searching()) return true;
    if (!rest_.empty()) {
        const std::string name = lowered(asset.name);
        if (!has(name, lowered(rest_))) {
            std::optional<SceneTags> tags;
            bool tagsRead = false;
            for (const std::string& word : words_) {
                if (has(name, word)) continue;
                if (!tagsRead) {
                    tags = sources.sceneTags ? sources.sceneTags(asset.id) : std::nullopt;
                    tagsRead = true;
                }
                // The tag may merely begin with the word still being typed: the last one.
                if (!tags || !tags->matches(word, word == words_.back())) return false;
            }
        }
    }
    if (phrases_.empty()) return true;
    const auto transcript = sources.transcript ? sources.transcript(asset) : nullptr;
    if (!transcript) return false;
    std::string uncached;
    const std::string& text = cache ? cache->searchText(transcript) : (uncached = Transcript::searchText(transcript->words));
    for (const auto& words : phraseWords_)
        if (!Transcript::containsPhrase(words, true, text)) return false;
    return true;
}

std::optional<Transcript::Snippet> LibrarySearch::snippet(const MediaAsset& asset, const Sources& sources) const {
    if (phrases_.empty() || !sources.transcript) return std::nullopt;
    const auto transcript = sources.transcript(asset);
    if (!transcript) return std::nullopt;
    return Transcript::findPhrase(phrases_.front(), true, transcript->words);
}

std::string LibrarySearch::noMatchText() const {
    return saysSpeech() ? "Nothing says " + typed_ : "No media matches \u201C" + typed_ + "\u201D";
}

}  // namespace lumivane

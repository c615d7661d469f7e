/*
 * Splits the typed text once into quoted phrases and loose words, then tests assets against them,
 * going from the name to the tags to the transcript so that the costlier sources are read only
 * when needed. The cache turns tag names into numbers, and the search remembers a verdict for each
 * word and number. Those verdicts mean nothing with another cache, whose numbers may stand for
 * other names. Matching is const but fills both the cache and the verdicts.
 */
#include "library/LibrarySearch.h"

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <string_view>

#include "analysis/TextUnits.h"

namespace lumivane {

namespace {

// Lower case by the locale's rules; plain ASCII, the usual file name, without leaving std::string.
std::string lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and pass for
        // ASCII. The first such byte drops the work so far and lowers the whole original text
        // through Qt.
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return lower;
}

bool has(std::string_view text, std::string_view mark) { return text.find(mark) != std::string_view::npos; }

}  // namespace

std::string trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Text of nothing but spaces and tabs, or no text, gives an empty string.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Keyed by the object's address, so a replaced transcript gets a text of its own. The transcript
// must not be null. The returned reference survives later insertions, since the map doesn't move
// its entries, but not the forgetting of its entry.
const std::string& LibrarySearch::Cache::searchText(const std::shared_ptr<const Transcript>& transcript) {
    auto found = texts_.find(transcript.get());
    if (found == texts_.end())
        found = texts_.emplace(transcript.get(), Entry{transcript, Transcript::searchText(transcript->words)}).first;
    return found->second.text;
}

void LibrarySearch::Cache::forgetReplacedWords() {
    // A count of one means that only this entry still holds the transcript. One that a caller
    // happens to hold at this moment stays until a later call.
    std::erase_if(texts_, [](const auto& entry) { return entry.second.transcript.use_count() == 1; });
}

const std::vector<std::uint32_t>* LibrarySearch::Cache::tagNames(const Uuid& asset, const Sources& sources) {
    // An asset without tags is kept as an empty optional, so it too is found here and not read
    // again.
    if (keepsTags_)
        if (const auto found = tags_.find(asset); found != tags_.end()) return found->second ? &*found->second : nullptr;
    const auto read = sources.sceneTags ? sources.sceneTags(asset) : nullptr;
    scratch_.clear();
    if (read)
        for (const SceneTags::Tag& tag : read->tags) {
            scratch_.push_back(number(tag.name));
        }
    if (!keepsTags_) return read ? &scratch_ : nullptr;
    const auto kept = tags_.emplace(asset, read ? std::optional(scratch_) : std::nullopt).first;
    return kept->second ? &*kept->second : nullptr;
}

// Needs a table that isn't empty. The mask replaces a remainder because the length is a power of
// two: with 64 slots, hash 130 starts at slot 2 and tries 3 next if another name sits there, and
// slot 63 is followed by 0. The walk ends because at least half the slots are empty.
std::size_t LibrarySearch::Cache::slotFor(std::string_view name, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] != 0 && !(hashes_[slots_[at] - 1] == hash && names_[slots_[at] - 1] == name)) at = (at + 1) & mask;
    return at;
}

std::uint32_t LibrarySearch::Cache::number(const std::string& name) {
    const std::size_t hash = std::hash<std::string_view>{}(name);
    if (slots_.empty()) slots_.assign(64, 0);
    const std::size_t at = slotFor(name, hash);
    if (slots_[at] != 0) return slots_[at] - 1;
    names_.push_back(name);
    hashes_.push_back(hash);
    const auto count = std::uint32_t(names_.size());
    // 64 slots take 32 names. The 33rd makes 66, so the table doubles to 128 and every name is
    // placed again, the new one included, because the slot found above depends on the old length.
    if (std::size_t(count) * 2 <= slots_.size()) {
        slots_[at] = count;
    } else {
        slots_.assign(slots_.size() * 2, 0);
        for (std::uint32_t n = 0; n < count; ++n) slots_[slotFor(names_[n], hashes_[n])] = n + 1;
    }
    return count - 1;
}

// `query_` is made from `typed_`, which works because `typed_` is declared first and so
// initialized first.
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
        // An empty pair of quotation marks adds no phrase but is still cut from the rest.
        if (!phrase.empty()) {
            phrases_.push_back(phrase);
            phraseWords_.push_back(lowercasedWords(phrase));
        }
    }
    rest += query.mid(from);
    rest_ = rest.trimmed().toStdString();
    const std::string lower = loweredRest_ = lowered(rest_);
    // Cuts at spaces only, and a run of them makes no empty words: "red  car" gives "red" at 0,
    // nothing at 4 and "car" at 5. With no space left the end of the text serves as one, and the
    // next start lies past it.
    for (std::size_t at = 0; at <= lower.size();) {
        const std::size_t space = std::min(lower.find(' ', at), lower.size());
        if (space > at) words_.push_back(lower.substr(at, space - at));
        at = space + 1;
    }
}

bool LibrarySearch::saysSpeech() const { return has(typed_, "\"") || has(typed_, "\u201C"); }

bool LibrarySearch::matches(const MediaAsset& asset, const Sources& sources, Cache& cache) const {
    if (!searching()) return true;
    if (!rest_.empty()) {
        const std::string name = lowered(asset.name);
        // A name that contains the whole rest passes without its tags being read. Otherwise each
        // word must be in the name or match a tag: "red car" can find "car_01.mov" through a tag
        // "red".
        if (!has(name, loweredRest_)) {
            const std::vector<std::uint32_t>* tags = nullptr;
            bool tagsRead = false;
            for (std::size_t word = 0; word < words_.size(); ++word) {
                if (has(name, words_[word])) continue;
                if (!tagsRead) {
                    tags = cache.tagNames(asset.id, sources);
                    tagsRead = true;
                }
                if (!tags || !tagsMatch(*tags, cache, word)) return false;
            }
        }
    }
    if (phrases_.empty()) return true;
    // A source of ready search texts takes precedence, and then neither the transcript nor the
    // cached texts are used.
    if (sources.searchText) {
        const auto text = sources.searchText(asset);
        return text && saysEveryPhrase(*text);
    }
    const auto transcript = sources.transcript ? sources.transcript(asset) : nullptr;
    return transcript && saysEveryPhrase(cache.searchText(transcript));
}

bool LibrarySearch::saysEveryPhrase(std::string_view searchText) const {
    for (const auto& words : phraseWords_)
        if (!Transcript::containsPhrase(words, true, searchText)) return false;
    return true;
}

bool LibrarySearch::tagsMatch(const std::vector<std::uint32_t>& names, const Cache& cache, std::size_t index) const {
    // Words are compared by text below, so an earlier word equal to the last one also matches as a
    // beginning.
    const std::string& word = words_[index];
    // The tag may merely begin with the word still being typed: the last one.
    const bool prefix = word == words_.back();
    if (tagVerdicts_.size() != words_.size()) tagVerdicts_.resize(words_.size());
    auto& verdicts = tagVerdicts_[index];
    for (const std::uint32_t name : names) {
        // The cache hands out new numbers as it meets new names, so the row grows during a search
        // and the added names start as unknown.
        if (name >= verdicts.size()) verdicts.resize(name + 1, Verdict::unknown);
        if (verdicts[name] == Verdict::unknown) {
            // A set of just this one tag lets SceneTags apply its own matching rule.
            const SceneTags tag{{SceneTags::Tag{cache.tagName(name), 0, {}}}};
            verdicts[name] = tag.matches(word, prefix) ? Verdict::yes : Verdict::no;
        }
        if (verdicts[name] == Verdict::yes) return true;
    }
    return false;
}

// Looks for the first phrase only, whatever others were typed, and needs the transcript itself: a
// source with search texts alone gives none.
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

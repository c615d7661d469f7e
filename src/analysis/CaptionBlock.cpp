#include "analysis/CaptionBlock.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>

#include "analysis/TextUnits.h"
#include "model/Hasher.h"

namespace lumivane {

namespace {

// A pause this long (seconds) between two words starts a new phrase.
constexpr double phrasePause = 0.5;
// Line length and longest wished display time used to decide how many lines a phrase needs.
constexpr double lineCharacters = 26;
constexpr double lineSeconds = 2.6;
// Cutting a line after a word that ends with "," is worth this many characters.
constexpr double commaBonus = 6;
// A block lingers this long after its last word, and lasts at least minimumShow from its first.
constexpr double linger = 0.25;
constexpr double minimumShow = 0.6;

// False only for texts of plain ASCII without a whitespace character: most spoken words.
bool mayHoldWhitespace(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || u == ' ' || (u >= '\t' && u <= '\r');
    });
}

void hashWord(Hasher& h, const CaptionBlock::Word& word) {
    h.add(word.start);
    h.add(word.end);
    h.addText(word.text);
    h.add(word.source);
    h.add(static_cast<std::int64_t>(word.covers.size()));
    for (double t : word.covers) h.add(t);
}

// The first fix of the list within sameWord of a transcript word's start. The commands keep the list sorted
// by start, which allows a binary search; a list in any other order (or with a start that is not a
// number) is scanned.
class FixFinder {
public:
    explicit FixFinder(const SharedList<CaptionFix>& fixes)
        : fixes_(fixes),
          sorted_(std::all_of(fixes.begin(), fixes.end(), [](const CaptionFix& f) { return std::isfinite(f.start); }) &&
                  std::is_sorted(fixes.begin(), fixes.end(),
                                 [](const CaptionFix& a, const CaptionFix& b) { return a.start < b.start; })) {}

    const CaptionFix* find(double time) const {
        const auto near = [&](const CaptionFix& fix) { return std::abs(fix.start - time) < CaptionBlock::sameWord; };
        if (!sorted_) return fixes_.find(near);
        // The first fix that may lie within reach; in a sorted list nothing before it does.
        auto it = std::partition_point(fixes_.begin(), fixes_.end(),
                                       [&](const CaptionFix& fix) { return fix.start <= time - CaptionBlock::sameWord; });
        for (; it != fixes_.end() && it->start < time + CaptionBlock::sameWord; ++it)
            if (near(*it)) return &*it;
        return nullptr;
    }

private:
    const SharedList<CaptionFix>& fixes_;
    bool sorted_;
};

// Step 1: the words inside the clip, fixed and placed on the timeline.
std::vector<CaptionBlock::Word> entriesForClip(const Clip& clip, std::span<const Transcript::Word> words,
                                               const SharedList<CaptionFix>& fixes) {
    const double S = clip.sourceStart;
    const double E = S + clip.sourceSpan();
    const double T0 = clip.start;
    const double T1 = T0 + clip.duration;
    const FixFinder fixFor(fixes);
    std::vector<CaptionBlock::Word> entries;
    bool first = true;     // no word inside the clip met yet
    double previous = 0;   // media start of the last word inside the clip, whatever became of it
    for (const Transcript::Word& word : words) {
        const double J = word.start;
        const double K = word.end;
        const double middle = (J + K) / 2;
        if (middle < S || middle >= E) continue;
        const CaptionFix* fix = fixes.empty() ? nullptr : fixFor.find(J);
        const double ts = std::max(T0, T0 + clip.timelineSpan(S, std::max(J, S)));
        const double te = std::min(std::max(T0, T0 + clip.timelineSpan(S, std::min(E, K))), T1);
        if (fix && fix->merged.value_or(false)) {
            // Joined to the word before, unless that word was dropped (or there is none).
            if (!first && !entries.empty() && entries.back().covers.back() == previous) {
                entries.back().end = std::max(entries.back().end, te);
                entries.back().covers.push_back(J);
            }
        } else {
            const std::string& text = fix ? fix->text : word.text;
            const double start = std::min(ts, T1);
            if (!isBlank(text) && te > start) entries.push_back({start, te, text, J, {J}});
        }
        first = false;
        previous = J;
    }
    return entries;
}

// Step 2: an entry whose text holds several words shows them one after another, each for a share of its
// time by its length (characters + 1).
std::vector<CaptionBlock::Word> splitTexts(std::vector<CaptionBlock::Word> entries) {
    std::vector<CaptionBlock::Word> words;
    words.reserve(entries.size());
    for (CaptionBlock::Word& entry : entries) {
        if (!mayHoldWhitespace(entry.text)) {
            words.push_back(std::move(entry));
            continue;
        }
        const std::vector<std::string> fragments = splitAtWhitespace(entry.text);
        if (fragments.size() < 2) {
            words.push_back(std::move(entry));
            continue;
        }
        std::vector<double> weights;
        double total = 0;
        for (const std::string& fragment : fragments) {
            weights.push_back(static_cast<double>(characterCount(fragment)) + 1);
            total += weights.back();
        }
        const double length = entry.end - entry.start;
        double at = entry.start;
        for (std::size_t i = 0; i < fragments.size(); ++i) {
            const double lasting = weights[i] * length / total;
            words.push_back({at, at + lasting, fragments[i], entry.source, entry.covers});
            at += lasting;
        }
    }
    return words;
}

// Step 3: phrases break at pauses and sentence ends.
std::vector<std::vector<CaptionBlock::Word>> phrases(std::vector<CaptionBlock::Word> words) {
    std::vector<std::vector<CaptionBlock::Word>> out;
    for (CaptionBlock::Word& word : words) {
        const CaptionBlock::Word* previous = out.empty() ? nullptr : &out.back().back();
        if (!previous || word.start - previous->end >= phrasePause || endsSentence(previous->text)) out.emplace_back();
        out.back().push_back(std::move(word));
    }
    return out;
}

std::int64_t linesWanted(double characters, double seconds, std::size_t words) {
    double wanted = std::max(std::ceil(characters / lineCharacters), std::ceil(seconds / lineSeconds));
    if (!(wanted > 0)) wanted = 0;  // NaN too
    return static_cast<std::int64_t>(std::min(wanted, static_cast<double>(words)));
}

}  // namespace

std::string CaptionBlock::key() const {
    long long milliseconds = words.empty() ? 0 : static_cast<long long>(std::trunc(words.front().source * 1000));
    return clipID.string() + "@" + std::to_string(milliseconds);
}

std::string CaptionBlock::text() const {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += words[i].text;
    }
    return joined;
}

std::vector<double> CaptionBlock::sourceTimes(const CaptionBlock& block) {
    std::vector<double> times;
    for (const Word& word : block.words)
        for (double t : word.covers)
            if (std::find(times.begin(), times.end(), t) == times.end()) times.push_back(t);
    return times;
}

std::vector<CaptionBlock> CaptionBlock::blocksForClip(const Clip& clip, const Uuid& assetID,
                                                      const std::vector<Transcript::Word>& words,
                                                      const SharedList<CaptionFix>& fixes) {
    return blocksForClip(clip, assetID, std::span<const Transcript::Word>(words), fixes);
}

std::vector<CaptionBlock> CaptionBlock::blocksForClip(const Clip& clip, const Uuid& assetID,
                                                      std::span<const Transcript::Word> words,
                                                      const SharedList<CaptionFix>& fixes) {
    std::vector<std::vector<Word>> lines;
    for (std::vector<Word>& phrase : phrases(splitTexts(entriesForClip(clip, words, fixes))))
        for (std::vector<Word>& line : cutLines(std::move(phrase))) lines.push_back(std::move(line));

    const double T1 = clip.start + clip.duration;
    std::vector<CaptionBlock> blocks;
    blocks.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const double P = lines[k].front().start;
        const double Q = lines[k].back().end;
        const double limit = k + 1 < lines.size() ? std::min(T1, lines[k + 1].front().start) : T1;
        const double end = std::max(std::min(std::max(Q + linger, P + minimumShow), limit), Q);
        blocks.push_back({clip.id, assetID, P, end, std::move(lines[k])});
    }
    return blocks;
}

std::vector<std::vector<CaptionBlock::Word>> CaptionBlock::splitPhrase(const std::vector<Word>& phrase) {
    return cutLines(phrase);
}

std::vector<std::vector<CaptionBlock::Word>> CaptionBlock::cutLines(std::vector<Word> phrase) {
    const std::size_t n = phrase.size();
    if (n == 0) return {};
    // c[k]: where word k ends in the line text, in characters.
    std::vector<double> c(n);
    for (std::size_t k = 0; k < n; ++k)
        c[k] = (k == 0 ? 0 : c[k - 1] + 1) + static_cast<double>(characterCount(phrase[k].text));
    const double L = c[n - 1];
    const std::int64_t N = linesWanted(L, phrase.back().end - phrase.front().start, n);
    std::vector<std::vector<Word>> lines;
    if (N < 2) {
        lines.push_back(std::move(phrase));
        return lines;
    }

    std::vector<std::size_t> cuts;  // a line ends after each
    std::size_t from = 0;
    for (std::int64_t h = 1; h < N; ++h) {
        const std::size_t last = n - static_cast<std::size_t>(N - h) - 1;  // every later line keeps a word
        std::optional<std::size_t> best;
        double bestCost = 0;
        for (std::size_t k = from; k <= last; ++k) {
            if (phrase[k].source == phrase[k + 1].source) continue;  // fragments of one spoken word
            double cost = std::abs(c[k] - static_cast<double>(h) * L / static_cast<double>(N));
            if (!phrase[k].text.empty() && phrase[k].text.back() == ',') cost -= commaBonus;
            if (!best || cost < bestCost) {
                best = k;
                bestCost = cost;
            }
        }
        if (!best) break;
        cuts.push_back(*best);
        from = *best + 1;
    }

    std::size_t start = 0;
    for (std::size_t cut : cuts) {
        lines.emplace_back(std::make_move_iterator(phrase.begin() + static_cast<std::ptrdiff_t>(start)),
                           std::make_move_iterator(phrase.begin() + static_cast<std::ptrdiff_t>(cut + 1)));
        start = cut + 1;
    }
    lines.emplace_back(std::make_move_iterator(phrase.begin() + static_cast<std::ptrdiff_t>(start)),
                       std::make_move_iterator(phrase.end()));
    return lines;
}

}  // namespace lumivane

std::size_t std::hash<lumivane::CaptionBlock::Word>::operator()(const lumivane::CaptionBlock::Word& word) const {
    lumivane::Hasher h;
    lumivane::hashWord(h, word);
    return static_cast<std::size_t>(h.value());
}

std::size_t std::hash<lumivane::CaptionBlock>::operator()(const lumivane::CaptionBlock& block) const {
    lumivane::Hasher h;
    h.add(block.clipID);
    h.add(block.assetID);
    h.add(block.start);
    h.add(block.end);
    h.add(static_cast<std::int64_t>(block.words.size()));
    for (const auto& word : block.words) lumivane::hashWord(h, word);
    return static_cast<std::size_t>(h.value());
}

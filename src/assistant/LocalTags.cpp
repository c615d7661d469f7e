/*
 * Finds the media whose scene tags best cover a request's words, and cuts the subject's phrase out
 * of a request. The two finders differ only in where tags come from: each builds a list of tag
 * pointers parallel to the assets, null for a medium without tags, and hands it to bestMatching
 * for scoring. taggedSubjectPhrase works apart from them, by exact comparison with a vocabulary.
 */
#include "assistant/LocalTags.h"

#include <algorithm>

#include "assistant/LocalWords.h"

namespace lumivane::localtags {

namespace {

bool isPeople(const std::string& name) {
    return std::find(std::begin(peopleTagNames), std::end(peopleTagNames), name) != std::end(peopleTagNames);
}

// One searched word, prepared once; its answers per tag name are kept, since a library's tags repeat a
// small vocabulary of names.
struct Searched {
    // None when the word normalises to nothing; it then matches no tag and adds no score.
    std::optional<std::string> word;
    // The keys are views into the tags' own names, not copies, so the tags must stay in place
    // while this lives.
    std::unordered_map<std::string_view, bool> answers;

    bool matches(const SceneTags::Tag& tag) {
        if (!word) return false;
        // The false is only a placeholder for a name not met before; a known name returns its kept
        // answer without another tagMatches call. This holds as long as a match depends on the
        // tag's name and not on its confidence.
        const auto [known, added] = answers.try_emplace(tag.name, false);
        if (added) known->second = SceneTags::tagMatches(tag, *word, false);
        return known->second;
    }
};

// Every medium's tags, by its place in the list; null for none. The tags must outlive the search.
std::vector<MediaAsset> bestMatching(const std::vector<std::string>& words, const std::vector<MediaAsset>& assets,
                                     const std::vector<const SceneTags*>& tagsOf) {
    std::vector<Searched> searched;
    // Words aren't made distinct, so one given twice scores twice.
    for (const std::string& word : words) searched.push_back({SceneTags::normalisedWord(word), {}});
    std::vector<double> scores(assets.size(), 0);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (!tagsOf[i]) continue;
        for (Searched& word : searched) {
            bool matched = false;
            double confidence = 0;
            for (const SceneTags::Tag& tag : tagsOf[i]->tags) {
                if (!word.matches(tag)) continue;
                matched = true;
                if (!isPeople(tag.name)) confidence = std::max(confidence, tag.confidence);
            }
            // A word matching tags at 0.8 and 0.6 adds 1.4, and one matching only "person" adds 1.
            // With confidences up to 1, two matched words (at least 2) outrank one (at most 1.5).
            if (matched) scores[i] += 1 + 0.5 * confidence;
        }
    }
    std::vector<MediaAsset> best;
    const auto top = std::max_element(scores.begin(), scores.end());
    // Covers an empty list and the case where nothing matched; without it, all media would tie at
    // 0 and be returned.
    if (top == scores.end() || !(*top > 0)) return best;
    // Exact comparison of doubles works because the top score is itself one of these values.
    for (std::size_t i = 0; i < assets.size(); ++i)
        if (scores[i] == *top) best.push_back(assets[i]);
    return best;
}

}  // namespace

bool wordMatchesTag(std::string_view word, const SceneTags::Tag& tag) {
    const std::optional<std::string> searched = SceneTags::normalisedWord(word);
    return searched && SceneTags::tagMatches(tag, *searched, false);
}

std::vector<MediaAsset> findTaggedMedia(const std::vector<std::string>& words, const std::vector<MediaAsset>& assets,
                                        const TagLookup& lookup) {
    std::vector<std::optional<SceneTags>> looked;
    // The reserve is required: tagsOf points into this vector, and growing it past its capacity
    // would move the elements and leave those pointers dangling.
    looked.reserve(assets.size());
    std::vector<const SceneTags*> tagsOf;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        looked.push_back(lookup(assets[i], i));
        tagsOf.push_back(looked.back() ? &*looked.back() : nullptr);
    }
    return bestMatching(words, assets, tagsOf);
}

std::vector<MediaAsset> findTaggedMediaInTags(const std::vector<std::string>& words,
                                              const std::vector<MediaAsset>& assets,
                                              const std::unordered_map<Uuid, SceneTags>& tags) {
    std::vector<const SceneTags*> tagsOf;
    for (const MediaAsset& asset : assets) {
        const auto found = tags.find(asset.id);
        tagsOf.push_back(found == tags.end() ? nullptr : &found->second);
    }
    return bestMatching(words, assets, tagsOf);
}

// With "dog" and "ball" in the vocabulary, the words "find little dog with ball" give "little dog
// with ball": words between the two matches stay, whether known or not.
std::string taggedSubjectPhrase(const QString& request, const std::vector<std::string>& vocabulary) {
    const QStringList words = localwords::phraseWords(localwords::lowered(request));
    std::vector<std::string> plain;
    for (const QString& word : words) plain.push_back(word.toStdString());
    const auto inVocabulary = [&](const std::string& word) {
        return std::find(vocabulary.begin(), vocabulary.end(), word) != vocabulary.end();
    };
    const auto first = std::find_if(plain.begin(), plain.end(), inVocabulary);
    if (first == plain.end()) return {};
    // The base of the reverse iterator lies one past the last match, which makes it the exclusive
    // end for the loop below.
    const auto last = std::find_if(plain.rbegin(), plain.rend(), inVocabulary).base();
    auto from = first;
    // The check against the beginning must come first, as there is no word before the first one to
    // read.
    if (from != plain.begin() &&
        std::find(std::begin(subjectAdjectives), std::end(subjectAdjectives), *(from - 1)) != std::end(subjectAdjectives))
        --from;
    std::string phrase;
    for (auto it = from; it != last; ++it) {
        if (!phrase.empty()) phrase += ' ';
        phrase += *it;
    }
    return phrase;
}

}  // namespace lumivane::localtags

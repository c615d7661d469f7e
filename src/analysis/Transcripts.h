#pragma once

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumivane {

// Timed words of a media file's speech.
struct Transcript {
    struct Word {
        std::string text;
        double start = 0;     // source seconds
        double duration = 0;
    };
    std::vector<Word> words;
    std::string language;
};

// The application-wide transcript store. Main thread only.
// It keeps what is known per media file path and the queue of files waiting for transcription;
// the speech recogniser that works through the queue comes with the captions work.
class Transcripts {
public:
    static Transcripts& shared();

    // What is known for the file, starting no work.
    std::optional<Transcript> transcript(const std::string& path) const;
    // Asks for a transcript: nothing when known or already queued; otherwise queued (at the front
    // when toFront).
    void enqueue(const std::string& path, bool toFront);
    // Drops what is held for the file; a running result for it will not be kept.
    void forget(const std::string& path);

    void store(const std::string& path, Transcript transcript);
    const std::deque<std::string>& queue() const { return queue_; }
    bool isStale(const std::string& path) const { return stale_.count(path) != 0; }

private:
    std::map<std::string, Transcript> known_;
    std::deque<std::string> queue_;
    std::set<std::string> stale_;
};

}  // namespace lumivane

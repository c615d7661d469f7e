#pragma once

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumivane {

// What a media file's pictures show.
struct SceneTags {
    struct Tag {
        std::string label;
        double confidence = 0;
    };
    std::vector<Tag> tags;
};

// The application-wide scene-tag store. Main thread only.
// It keeps the tags known per file path and the queue of files to tag; the worker that tags
// frames comes with the media analysis work.
class SceneTagStore {
public:
    struct Request {
        std::string path;
        bool video = false;
        double duration = 0;
    };

    static SceneTagStore& shared();

    std::optional<SceneTags> tags(const std::string& path) const;
    // Nothing when the file's tags are known or already asked for; otherwise queued.
    void enqueue(const std::string& path, bool video, double duration);
    // Drops the tags and every queued request for the file; a running result will not be kept.
    void forget(const std::string& path);

    void store(const std::string& path, SceneTags tags);
    const std::deque<Request>& queue() const { return queue_; }

private:
    std::map<std::string, SceneTags> known_;
    std::deque<Request> queue_;
    std::set<std::string> stale_;
};

}  // namespace lumivane

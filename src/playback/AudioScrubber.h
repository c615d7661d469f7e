#pragma once

#include <QObject>

#include <optional>

namespace lumivane {

class MediaStore;
struct Project;

// Plays short sound snippets while the person skims the timeline. This first form keeps its
// running state and the last snippet asked for; the sound itself comes with the scrub mix.
//
// Thread contract: main thread only.
class AudioScrubber : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void start() { running_ = true; }
    // Renders the scrub mix of the project again.
    void rebuild(const Project& project, MediaStore& media);
    // Plays the snippet at a timeline time.
    void scrub(double time) { lastSnippet_ = time; }
    // Cuts off the snippet still sounding and pauses the sound output.
    void silence();

    bool running() const { return running_; }
    int rebuilds() const { return rebuilds_; }
    const std::optional<double>& lastSnippet() const { return lastSnippet_; }

private:
    bool running_ = false;
    int rebuilds_ = 0;
    std::optional<double> lastSnippet_;
};

}  // namespace lumivane

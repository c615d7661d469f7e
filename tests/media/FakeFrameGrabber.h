#pragma once

#include <QColor>
#include <QImage>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/FrameGrabberFactory.h"
#include "media/MediaRuntime.h"

namespace lumivane::testsupport {

// A frame grabber the test drives: it records what is asked of it and answers when told to (or at once,
// through `answerAtOnce`). Answers are given on the calling thread.
class FakeFrameGrabber : public av::FrameGrabber {
public:
    struct Request {
        double time = 0;
        Completion completion;
    };

    // When set, every request is answered at once with what it returns for the request's index and time.
    std::function<std::optional<QImage>(int index, double time)> answerAtOnce;

    void requestImage(double time, Completion completion) override {
        std::unique_lock<std::mutex> hold(mutex_);
        log.push_back("request");
        times.push_back(time);
        const int index = static_cast<int>(times.size()) - 1;
        if (answerAtOnce) {
            auto answer = answerAtOnce;
            hold.unlock();
            auto image = answer(index, time);
            completion(image, time, std::nullopt);
            return;
        }
        pending.push_back(Request{time, std::move(completion)});
    }

    void cancelAll() override {
        std::lock_guard<std::mutex> hold(mutex_);
        log.push_back("cancel");
    }

    // Answers the oldest pending request.
    void answer(std::optional<QImage> image) {
        Request request = std::move(pending.front());
        pending.erase(pending.begin());
        request.completion(std::move(image), request.time, std::nullopt);
    }

    std::vector<std::string> log;
    std::vector<double> times;
    std::vector<Request> pending;

private:
    std::mutex mutex_;
};

// A picture of one colour.
inline QImage filled(QColor color, int width = 64, int height = 36) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A factory that hands out `grabber` every time and counts how often it was asked.
inline FrameGrabberFactory factoryOf(std::shared_ptr<FakeFrameGrabber> grabber, std::shared_ptr<int> made = nullptr) {
    return [grabber, made](const MediaRuntime& runtime, std::optional<double>, int, int) -> std::shared_ptr<av::FrameGrabber> {
        if (!runtime.videoTrack) return nullptr;
        if (made) ++*made;
        return grabber;
    };
}

// A runtime of a file that isn't there, with a video track and, when asked, a sound track.
inline std::shared_ptr<MediaRuntime> madeUpRuntime(const std::string& path = "/nowhere/clip.mp4", bool video = true,
                                                   bool sound = false) {
    auto info = std::make_shared<av::MediaFileInfo>();
    info->path = path;
    auto runtime = std::make_shared<MediaRuntime>(info);
    if (video) {
        av::TrackInfo track;
        track.type = av::TrackType::video;
        track.streamIndex = 0;
        track.naturalWidth = 320;
        track.naturalHeight = 240;
        track.range = {0, 10};
        runtime->videoTrack = track;
    }
    if (sound) {
        av::TrackInfo track;
        track.type = av::TrackType::audio;
        track.streamIndex = 1;
        track.range = {0, 10};
        runtime->audioTrack = track;
    }
    return runtime;
}

}  // namespace lumivane::testsupport

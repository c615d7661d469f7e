#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/speech/SpeechRecognizer.h"

namespace lumivane::testsupport {

// A recogniser of the test's own. Whatever sound it is fed, it hears `words`; it counts its recognitions,
// can fail them, and can hold each one at its first sound until the test lets it go. Any thread.
class FakeRecognizer final : public SpeechRecognizer {
public:
    struct Script {
        std::mutex lock;
        std::condition_variable changed;
        bool available = true;
        bool fail = false;     // finish() fails
        bool hold = false;     // the first feed of each recognition waits for a pass (or for hold to end)
        int passes = 0;        // recognitions let through while holding
        int begun = 0;         // recognitions started
        int waiting = 0;       // recognitions waiting at the gate now
        std::vector<RecognizedWord> words;
        std::function<void()> onFeed;  // runs at every feed, on the reading thread, outside the lock
    };

    std::shared_ptr<Script> script = std::make_shared<Script>();

    FakeRecognizer() { script->words = {{0.1, 0.2, "hello"}, {0.2, 0.3, "there"}}; }

    // Lets one held recognition through, or all of them and every later one.
    void pass() {
        std::lock_guard guard(script->lock);
        ++script->passes;
        script->changed.notify_all();
    }
    void open() {
        std::lock_guard guard(script->lock);
        script->hold = false;
        script->changed.notify_all();
    }
    void setHold(bool hold) {
        std::lock_guard guard(script->lock);
        script->hold = hold;
    }
    int begun() const {
        std::lock_guard guard(script->lock);
        return script->begun;
    }
    int waiting() const {
        std::lock_guard guard(script->lock);
        return script->waiting;
    }

    bool available() const override {
        std::lock_guard guard(script->lock);
        return script->available;
    }
    std::string language() const override { return "en-US"; }
    int sampleRate() const override { return 16000; }
    Result<std::unique_ptr<SpeechRecognition>> begin() override {
        std::lock_guard guard(script->lock);
        ++script->begun;
        return std::unique_ptr<SpeechRecognition>(std::make_unique<Recognition>(script));
    }

private:
    class Recognition final : public SpeechRecognition {
    public:
        explicit Recognition(std::shared_ptr<Script> script) : script_(std::move(script)) {}

        Result<void> feed(std::span<const std::int16_t>) override {
            if (script_->onFeed) script_->onFeed();
            if (fed_) return {};
            fed_ = true;
            std::unique_lock guard(script_->lock);
            ++script_->waiting;
            script_->changed.notify_all();
            script_->changed.wait_for(guard, std::chrono::seconds(120),
                                      [&] { return !script_->hold || script_->passes > 0; });
            if (script_->hold && script_->passes > 0) --script_->passes;
            --script_->waiting;
            return {};
        }
        Result<std::vector<RecognizedWord>> finish() override {
            std::lock_guard guard(script_->lock);
            if (script_->fail) return makeError(ErrorKind::failed, "The recogniser failed.");
            return script_->words;
        }

    private:
        std::shared_ptr<Script> script_;
        bool fed_ = false;
    };
};

}  // namespace lumivane::testsupport

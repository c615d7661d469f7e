#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/Result.h"

namespace lumivane {

// One word the recogniser heard, its times in seconds from the first sample fed to the recognition.
// The text is the word as the recogniser writes it (lower case, no punctuation for the packaged engine).
struct RecognizedWord {
    double start = 0;
    double end = 0;
    std::string text;

    friend bool operator==(const RecognizedWord&, const RecognizedWord&) = default;
};

// One recognition under way: sound goes in, in order, as it is read; the words come out at the end.
// A recognition belongs to one thread at a time.
class SpeechRecognition {
public:
    virtual ~SpeechRecognition() = default;

    // Mono 16-bit samples at the recogniser's rate, continuing where the last call ended. May block
    // while the recogniser catches up (it works as it is fed, so memory stays flat; it may hold back the
    // first minute at most).
    virtual Result<void> feed(std::span<const std::int16_t> samples) = 0;
    // Ends the sound and gives every word heard, in order of start.
    virtual Result<std::vector<RecognizedWord>> finish() = 0;
};

// The on-device speech-to-text engine behind transcripts. What a recognition hears depends on its own sound
// only, never on recognitions before it. The program uses PocketSphinx with its packaged
// US English model (PocketSphinxRecognizer); tests hand in recognisers of their own. A better engine later
// replaces the implementation, not its users.
//
// Threads: every member may be called from any thread; each recognition is used by one thread at a time.
class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // Whether recognitions can be started at all (the engine's model files are present).
    virtual bool available() const = 0;
    // The identifier of the locale it recognises, e.g. "en-US".
    virtual std::string language() const = 0;
    // The sample rate it takes, in Hz.
    virtual int sampleRate() const = 0;
    // Starts a recognition. Fails with a plain sentence when the model can't be loaded.
    virtual Result<std::unique_ptr<SpeechRecognition>> begin() = 0;
};

}  // namespace lumivane

#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/speech/SpeechRecognizer.h"

namespace lumivane {

// Speech recognition with CMU PocketSphinx and a model folder laid out as the Debian package
// pocketsphinx-en-us has it: the acoustic model in "en-us/", the language model "en-us.lm.bin" and the
// dictionary "cmudict-en-us.dict". Nothing is ever downloaded: without those files the recogniser is not
// available and begin() fails.
//
// Each recognition hears its sound afresh, whatever the decoder heard before: the first seconds are held back
// and measured (up to ten seconds of what the decoder will hear, or a minute of sound), and the decoder's
// cepstral mean, the voice and room level it subtracts, starts at their mean before it hears them; from then
// on it follows the sound as usual. The rest is decoded as it is fed, searching as widely as the engine's
// defaults. An utterance ends where the decoder's voice-activity detection hears silence, or after
// longestUtterance seconds of unbroken sound, so the decoder's search stays small however long the file.
// Word times come from the decoder's segments (100 frames a second), which count from the start of the
// recognition; fillers ("<s>", "</s>", "<sil>", bracketed noises) are dropped, and pronunciation marks such
// as "(2)" are cut off. The decoder's own log is switched off.
//
// Loading the model takes most of a second, so a finished recognition hands its decoder back for the next
// one. Threads: see SpeechRecognizer.
class PocketSphinxRecognizer : public SpeechRecognizer {
public:
    // "/usr/share/pocketsphinx/model/en-us"
    static std::filesystem::path defaultModelFolder();
    // Seconds of sound after which an utterance is ended even without a pause.
    static constexpr double longestUtterance = 30;

    explicit PocketSphinxRecognizer(std::filesystem::path modelFolder = defaultModelFolder());
    ~PocketSphinxRecognizer() override;

    const std::filesystem::path& modelFolder() const { return folder_; }

    bool available() const override;
    std::string language() const override { return "en-US"; }
    int sampleRate() const override { return 16000; }
    Result<std::unique_ptr<SpeechRecognition>> begin() override;

    struct Pool;

private:
    std::filesystem::path folder_;
    std::shared_ptr<Pool> pool_;
};

}  // namespace lumivane

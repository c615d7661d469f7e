#pragma once

#include <filesystem>
#include <string>

#include "export/ExportSettings.h"
#include "model/Project.h"

namespace lumivane {

class MediaStore;

// What the self-test needs of the export engine: one exporter per export, started once and watched
// through its published state. The export engine provides it (SelfTestServices::makeExporter).
// Main thread only.
class SelfTestExporter {
public:
    struct State {
        enum class Kind { idle, running, done, failed };
        Kind kind = Kind::idle;
        std::string detail;  // done: the written file; failed: the engine's message

        // The state as the EXPORT FAIL line prints it: the case name, and for a payload the payload in
        // parentheses, a message in double quotes: idle, running, done(/out/a.mp4), failed("The timeline
        // is empty.").
        std::string description() const;
    };

    virtual ~SelfTestExporter() = default;

    // Starts exporting the project to the file (replacing a file of that name) and returns at once: in the
    // running state, or already ended (failed with a message, for example).
    virtual void start(const Project& project, MediaStore& media, const ExportSettings& settings,
                       const std::filesystem::path& destination) = 0;
    // The state as last published.
    virtual State state() const = 0;
    // Stops a running export; its file is not made.
    virtual void cancel() = 0;
};

}  // namespace lumivane

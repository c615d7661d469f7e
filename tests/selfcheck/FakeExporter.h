#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/ProjectQueries.h"
#include "platform/TempFolder.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/SelfTestServices.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {

// What the fake export engine does and what it was asked for.
struct ExportScript {
    std::map<std::string, std::string> failures;  // file name -> the message its export fails with
    std::set<std::string> neverEnding;            // file names whose export keeps running
    const std::filesystem::path* outFolder = nullptr;  // where these MP4s are really made, as long as the project:
    std::set<std::string> realFiles;
    std::vector<std::string> started;             // file names, in the order started
    std::vector<ExportSettings> settings;
    std::vector<double> durations;                // of the projects
    int cancelled = 0;
};

// Runs for two polls, then ends as the script says.
class FakeExporter : public SelfTestExporter {
public:
    explicit FakeExporter(ExportScript& script) : script_(script) {}

    void start(const Project& project, MediaStore&, const ExportSettings& settings,
               const std::filesystem::path& destination) override {
        const std::string name = destination.filename().string();
        script_.started.push_back(name);
        script_.settings.push_back(settings);
        script_.durations.push_back(duration(project));
        pollsLeft_ = script_.neverEnding.count(name) ? -1 : 2;
        if (auto failure = script_.failures.find(name); failure != script_.failures.end()) {
            final_ = {State::Kind::failed, failure->second};
            return;
        }
        final_ = {State::Kind::done, destination.string()};
        if (script_.outFolder && script_.realFiles.count(name))
            makeMediaFile(*script_.outFolder, name, videoInput("testsrc", 64, 36, 30, duration(project)));
    }
    State state() const override {
        if (pollsLeft_ < 0) return {State::Kind::running, {}};
        if (pollsLeft_ > 0) {
            --pollsLeft_;
            return {State::Kind::running, {}};
        }
        return final_;
    }
    void cancel() override { ++script_.cancelled; }

private:
    ExportScript& script_;
    mutable int pollsLeft_ = 0;
    State final_;
};

// A clock for the export limit that moves on by `step` each time it is read: the limit then counts the
// looks at the exporter's state, however busy the machine is.
inline SelfTestLimits::Clock tickingClock(std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    return [now, step] { return *now += step; };
}

inline SelfTestServices fakeServices(ExportScript& script) {
    SelfTestServices services;
    services.baseTrackLoaded = [] { return true; };
    services.makeExporter = [&script] { return std::make_unique<FakeExporter>(script); };
    services.programFile = LUMIVANE_PROGRAM;  // the agent apps' launchers start this build's program
    return services;
}

}  // namespace lumivane::testsupport

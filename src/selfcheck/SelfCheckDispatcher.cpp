#include "selfcheck/SelfCheckDispatcher.h"

#include <QCoreApplication>

#include <string>

#include "platform/dispatch/MainThread.h"
#include "selfcheck/SelfTestGroups.h"
#include "selfcheck/SelfTestLog.h"

namespace lumivane {

namespace {

// The mode's routine; its result is the process's exit status.
int runMode(const SelfCheckMode& mode) {
    if (mode.kind == SelfCheckKind::selftest) return runSelfTest(mode.paths[0], mode.paths[1]).exitStatus();
    selfTestLog(std::string(switchName(mode.kind)) + " is not available in this build");
    return 1;
}

}  // namespace

bool startSelfCheckMode(const SelfCheckLaunch& launch) {
    if (!launch.mode) return false;
    if (launch.formatCheckSetAside)
        selfTestLog("FORMAT SKIP --format-check does not run together with " +
                    std::string(switchName(launch.mode->kind)));
    runOnMain([mode = *launch.mode] { QCoreApplication::exit(runMode(mode)); });
    return true;
}

SelfTestRunner::Verdict runSelfTest(const std::filesystem::path& mediaDir, const std::filesystem::path& outDir,
                                    SelfTestServices services) {
    SelfTestRun run(mediaDir, outDir, std::move(services));
    return SelfTestRunner(selfTestGroups()).run(run);
}

}  // namespace lumivane

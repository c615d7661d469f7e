/*
 * Fills a temporary folder with look-alikes of self-check homes, sweeps it once and compares the
 * complete listing with what should survive. The number of a child that has already been reaped
 * stands for a run that is gone, and the test's own number for one still going. Comparing the
 * whole listing catches a home left behind as well as an entry wrongly removed.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "selfcheck/SelfCheckEnvironment.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// The number of a process that has ended (and been reaped).
pid_t endedProcess() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stdio buffers the child inherited, which would otherwise
    // run or be written a second time.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(SelfCheckEnvironment, RemovesHomesOfRunsThatAreGoneAndNothingElse) {
    TempFolder temp;
    const std::string gone = std::to_string(endedProcess());
    const std::string alive = std::to_string(::getpid());
    // The first two names are the ones that must go: the ended number, with a six-character suffix
    // or with none. A live number, no number, a seven-character suffix or another prefix each
    // keeps a folder.
    for (const std::string& name : std::vector<std::string>{"lumivane-selfcheck-" + gone + "-Ab3dE9", "lumivane-selfcheck-" + gone,
                                    "lumivane-selfcheck-" + alive + "-Zz9Yy8", "lumivane-selfcheck-Ab3dE9",
                                    "lumivane-selfcheck-" + gone + "-Ab3dE9x", "other-" + gone + "-Ab3dE9"}) {
        fs::create_directories(temp / name / "data");
        putFile(temp / name / "data/preferences.json", "{}");
    }
    // A matching name is not enough: a plain file and a link to a folder stay too, and so does the
    // link's target.
    putFile(temp / ("lumivane-selfcheck-" + gone + "-Qq1Ww2"), "a file, not a home");
    fs::create_directory(temp / "elsewhere");
    fs::create_directory_symlink(temp / "elsewhere", temp / ("lumivane-selfcheck-" + gone + "-Ll5Kk6"));

    SelfCheckEnvironment::removeStaleHomes(temp.path());
    std::vector<std::string> kept{"elsewhere",
                                  "lumivane-selfcheck-" + gone + "-Ab3dE9x",
                                  "lumivane-selfcheck-" + gone + "-Ll5Kk6",
                                  "lumivane-selfcheck-" + gone + "-Qq1Ww2",
                                  "lumivane-selfcheck-" + alive + "-Zz9Yy8",
                                  "lumivane-selfcheck-Ab3dE9",
                                  "other-" + gone + "-Ab3dE9"};
    // Which of the two process numbers sorts first changes from run to run, so the order can't be
    // written out by hand.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(temp.entries(), kept);
}

}  // namespace
}  // namespace lumivane

// Numbers in texts keep the full stop whatever the person's locale.
#include "model/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "model/FrameSettings.h"
#include "model/TimeText.h"
#include "platform/TempFolder.h"

extern char** environ;

namespace lumivane {
namespace {

// Runs a program with an argument list; true when it ends with status 0.
bool run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A German numeric locale ("1,50") for the scope, built from the system's locale sources into a folder
// of the test's own, so that the machine needs no German locale installed.
class GermanNumbers {
public:
    GermanNumbers() {
        const std::filesystem::path built = folder_ / "de_DE.UTF-8";
        if (!run({"localedef", "-i", "de_DE", "-f", "UTF-8", built.string()})) return;
        const char* before = std::getenv("LOCPATH");
        if (before) savedPath_ = before;
        hadPath_ = before != nullptr;
        ::setenv("LOCPATH", folder_.path().c_str(), 1);
        saved_ = std::setlocale(LC_NUMERIC, nullptr);
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~GermanNumbers() {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (hadPath_) ::setenv("LOCPATH", savedPath_.c_str(), 1);
        else ::unsetenv("LOCPATH");
    }
    bool active() const { return active_; }

private:
    testsupport::TempFolder folder_;
    std::string saved_ = "C", savedPath_;
    bool hadPath_ = false, active_ = false;
};

TEST(NumberText, NumbersKeepTheFullStopUnderAGermanLocale) {
    GermanNumbers german;
    if (!german.active()) GTEST_SKIP() << "no German locale could be built here";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    ASSERT_STREQ(printed, "1,50") << "the locale is in force";

    struct Case {
        std::string got, want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{fixedText(1.5, 2), "1.50"}, Case{fixedText(-0.125, 2), "-0.12"},
                          Case{fixedText(29.97, 0), "30"}, Case{fixedText(1234567.891, 3), "1234567.891"},
                          Case{fixedText(2.5, -3), "2"}, Case{fixedText(nan, 2), "nan"},
                          Case{shortestText(29.97), "29.97"}, Case{shortestText(25), "25"},
                          Case{shortestText(0.5), "0.5"}, Case{shortestText(1e6), "1e+06"},
                          Case{shortestText(123456789), "1.23457e+08"},
                          // The texts people see.
                          Case{fpsLabel(29.97002997), "29.97 fps"}, Case{fpsLabel(25), "25 fps"},
                          Case{formatShortDuration(2.5), "2.5s"}, Case{formatGain(-3.5), "\u22123.5 dB"}})
        EXPECT_EQ(c.got, c.want);
}

TEST(NumberText, NumbersReadWithAFullStopWhateverTheLocale) {
    GermanNumbers german;
    if (!german.active()) GTEST_SKIP() << "no German locale could be built here";
    EXPECT_EQ(numberFromText("1.5"), 1.5);
    EXPECT_EQ(numberFromText("200"), 200.0);
    EXPECT_EQ(numberFromText("0.01"), 0.01);
    for (const char* bad : {"", "1,5", "1.2.3", ".", "1.5x", " 2", "two"})
        EXPECT_EQ(numberFromText(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace lumivane

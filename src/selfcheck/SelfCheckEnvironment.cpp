#include "selfcheck/SelfCheckEnvironment.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace lumivane {

namespace fs = std::filesystem;

SelfCheckEnvironment::SelfCheckEnvironment() {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    std::string pattern = (temp / "lumivane-selfcheck-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
        home_ = pattern;
        made_ = true;
    } else {
        // Even a folder that can't be made keeps the person's own files out of reach: writes there fail.
        home_ = temp / ("lumivane-selfcheck-" + std::to_string(::getpid()));
    }
    ::setenv("LUMIVANE_HOME", home_.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

SelfCheckEnvironment::~SelfCheckEnvironment() {
    if (!made_) return;
    std::error_code ignored;
    fs::remove_all(home_, ignored);
}

}  // namespace lumivane

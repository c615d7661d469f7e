#pragma once

#include <filesystem>

#include "support/BenchFolder.h"

namespace lumivane::benchsupport {

// Caches go to a temporary LUMIVANE_HOME, so a benchmark run never touches a person's files; the folder is
// removed at exit. When it can't be made, LUMIVANE_HOME is left alone and ready() is false (benchmarks that
// write caches then skip).
class BenchHome {
public:
    BenchHome();
    bool ready() const { return folder_.made(); }
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    BenchFolder folder_;
};

// The process's one, made (and LUMIVANE_HOME set) on first use.
const BenchHome& benchHome();

}  // namespace lumivane::benchsupport

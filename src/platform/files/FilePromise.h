#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace lumivane {

// A file that another program hands over only after the drop: it is written into a folder of ours
// later. typeCount is how many files it announces (0: it does not say; one is then expected).
// receive starts the delivery into the staging folder and returns at once; the reader is called once
// per file, on any thread, with the file's path, or with none when the delivery failed.
class FilePromise {
public:
    using Reader = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~FilePromise() = default;
    virtual int typeCount() const = 0;
    virtual void receive(const std::filesystem::path& staging, Reader reader) = 0;
};

}  // namespace lumivane

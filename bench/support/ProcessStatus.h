#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace lumivane::benchsupport {

// What the kernel says of this process in /proc/self/status: resident memory now and at its peak (MB), and
// the number of threads. Zero where the line can't be read.
struct ProcessStatus {
    double residentMB = 0;
    double peakResidentMB = 0;
    int threads = 0;

    static ProcessStatus read() {
        ProcessStatus status;
        std::ifstream file("/proc/self/status");
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string key;
            double value = 0;
            fields >> key >> value;
            if (key == "VmRSS:") status.residentMB = value / 1024;
            else if (key == "VmHWM:") status.peakResidentMB = value / 1024;
            else if (key == "Threads:") status.threads = static_cast<int>(value);
        }
        return status;
    }

    // The threads of the process by name, the most common first: "lumivane.frame- ×4, …" (names as the
    // kernel keeps them, cut to 15 characters).
    static std::string threadNames() {
        std::map<std::string, int> counts;
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            std::ifstream file(task.path() / "comm");
            std::string name;
            if (std::getline(file, name)) ++counts[name];
        }
        std::multimap<int, std::string, std::greater<>> byCount;
        for (const auto& [name, count] : counts) byCount.emplace(count, name);
        std::string text;
        for (const auto& [count, name] : byCount)
            text += (text.empty() ? "" : ", ") + name + (count > 1 ? " ×" + std::to_string(count) : "");
        return text;
    }

    // Starts the peak afresh from the resident memory of now, so that a benchmark reports its own peak and
    // not one of an earlier benchmark in the same process.
    static void resetPeak() {
        std::ofstream file("/proc/self/clear_refs");
        file << "5";
    }
};

}  // namespace lumivane::benchsupport

#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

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

    // The processor time each thread has used so far (seconds, user and system), by thread id, with the
    // thread's name; threads whose files can't be read are left out.
    struct ThreadTime {
        std::string name;
        double seconds = 0;
    };
    static std::map<long, ThreadTime> threadTimes() {
        std::map<long, ThreadTime> times;
        const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            std::ifstream file(task.path() / "stat");
            std::string stat;
            if (!std::getline(file, stat)) continue;
            // "tid (name) state …": the name may hold spaces and parentheses, so it ends at the last ')'.
            const auto open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close < open) continue;
            std::istringstream fields(stat.substr(close + 2));
            std::string field;
            double user = 0, system = 0;
            for (int i = 3; i <= 15 && fields >> field; ++i) {
                if (i == 14) user = std::stod(field);
                if (i == 15) system = std::stod(field);
            }
            times[std::stol(stat.substr(0, open))] = {stat.substr(open + 1, close - open - 1), (user + system) / ticks};
        }
        return times;
    }

    // What the threads used between two readings of threadTimes, by thread name, as shares of one core over
    // `wallSeconds`, the most first: "lumivane.frame- 31 %, lumivane.parall 12 %, …" (threads under 0.5 % left out).
    static std::string threadShares(const std::map<long, ThreadTime>& before, const std::map<long, ThreadTime>& after,
                                    double wallSeconds) {
        std::map<std::string, double> byName;
        for (const auto& [tid, time] : after) {
            const auto earlier = before.find(tid);
            byName[time.name] += time.seconds - (earlier != before.end() ? earlier->second.seconds : 0);
        }
        std::multimap<double, std::string, std::greater<>> ranked;
        for (const auto& [name, seconds] : byName) ranked.emplace(100 * seconds / wallSeconds, name);
        std::string text;
        for (const auto& [share, name] : ranked) {
            if (share < 0.5) break;
            text += (text.empty() ? "" : ", ") + name + " " + std::to_string(static_cast<int>(share + 0.5)) + " %";
        }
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

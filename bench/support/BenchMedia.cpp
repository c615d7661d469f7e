#include "support/BenchMedia.h"

#include <stdlib.h>

#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

namespace lumivane::benchsupport {

namespace {

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

}  // namespace

const std::string& benchMedia(const std::string& name, const std::vector<std::string>& arguments) {
    static Folder folder;
    static std::mutex lock;
    static std::map<std::string, std::string> made;
    std::lock_guard hold(lock);
    if (auto found = made.find(name); found != made.end()) return found->second;
    std::string& path = made[name];
    if (folder.path.empty()) return path;
    const std::string output = (folder.path / name).string();
    QStringList args{"-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    for (const auto& a : arguments) args << QString::fromStdString(a);
    args << QString::fromStdString(output);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start("ffmpeg", args);
    if (ffmpeg.waitForFinished(600'000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0)
        path = output;
    else
        std::fprintf(stderr, "ffmpeg couldn't make %s: %s\n", name.c_str(), ffmpeg.readAll().constData());
    return path;
}

}  // namespace lumivane::benchsupport

#include "support/BenchMedia.h"

#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <map>
#include <mutex>

#include "support/BenchFolder.h"

namespace lumivane::benchsupport {

bool runFFmpeg(const std::vector<std::string>& arguments, const std::string& what) {
    QStringList args{"-hide_banner", "-nostdin", "-loglevel", "error"};
    for (const auto& a : arguments) args << QString::fromStdString(a);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start("ffmpeg", args);
    const bool ok =
        ffmpeg.waitForFinished(600'000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    if (!ok) std::fprintf(stderr, "ffmpeg couldn't %s: %s\n", what.c_str(), ffmpeg.readAll().constData());
    return ok;
}

const std::string& benchMedia(const std::string& name, const std::vector<std::string>& arguments) {
    static BenchFolder folder("lumivane-bench");
    static std::mutex lock;
    static std::map<std::string, std::string> made;
    std::lock_guard hold(lock);
    if (auto found = made.find(name); found != made.end()) return found->second;
    std::string& path = made[name];
    if (!folder.made()) return path;
    const std::string output = (folder.path() / name).string();
    std::vector<std::string> args{"-y"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.push_back(output);
    if (runFFmpeg(args, "make " + name)) path = output;
    return path;
}

}  // namespace lumivane::benchsupport

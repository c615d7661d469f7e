/*
 * Decides from a file's name, not its contents, whether it counts as media, and lists the matching
 * types and name patterns. Each list is a static built on first call: the patterns come from the
 * types and the fixed extensions, the types from the MIME database and the same extensions. The
 * check of one file tries the fixed extensions first, then answers remembered under a lock, and
 * only then the database.
 */
#include "media/MediaFileTypes.h"

#include <QMimeDatabase>

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

namespace lumivane {

namespace {

bool isMediaTypeName(const QString& name) {
    return name.startsWith(QLatin1String("video/")) || name.startsWith(QLatin1String("audio/")) ||
           name.startsWith(QLatin1String("image/"));
}

// The default type is what the database answers for a name it doesn't know, so it is turned down
// first. One media ancestor is enough for a type whose own name begins otherwise.
bool isMediaType(const QMimeType& type) {
    if (!type.isValid() || type.isDefault()) return false;
    if (isMediaTypeName(type.name())) return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(), isMediaTypeName);
}

// The folders are cut off first, so a dot in a folder's name is not taken for an extension:
// "/a.b/Clip.MOV" gives "mov", while "/a.b/Clip" and "Clip." give an empty string. Only A to Z are
// lowered; other bytes pass unchanged.
std::string lowerExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

QMimeType typeOfExtension(const std::string& extension) {
    static const QMimeDatabase database;
    return database.mimeTypeForFile(QStringLiteral("x.") + QString::fromUtf8(extension), QMimeDatabase::MatchExtension);
}

}  // namespace

const std::vector<std::string>& mediaContainerExtensions() {
    static const std::vector<std::string> extensions = {"mkv", "webm", "avi", "flv",  "wmv",  "mts",
                                                        "m2ts", "ts",  "mxf", "ogv",  "ogg",  "opus",
                                                        "flac", "3gp", "mpg", "mpeg", "vob", "f4v"};
    return extensions;
}

const std::vector<std::string>& mediaFileTypes() {
    static const std::vector<std::string> types = [] {
        std::vector<std::string> names;
        QMimeDatabase database;
        for (const QMimeType& type : database.allMimeTypes())
            if (isMediaType(type)) names.push_back(type.name().toStdString());
        std::sort(names.begin(), names.end());
        for (const std::string& extension : mediaContainerExtensions()) {
            const QMimeType type = typeOfExtension(extension);
            if (!type.isValid() || type.isDefault()) continue;
            const std::string name = type.name().toStdString();
            // A plain search, because the names appended here no longer follow the sort order. It
            // also catches extensions that share a type, such as "mpg" and "mpeg".
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        return names;
    }();
    return types;
}

const std::vector<std::string>& mediaFileGlobs() {
    static const std::vector<std::string> globs = [] {
        std::vector<std::string> out;
        std::set<std::string> seen;
        auto add = [&](const std::string& glob) {
            if (seen.insert(glob).second) out.push_back(glob);
        };
        QMimeDatabase database;
        for (const std::string& name : mediaFileTypes())
            for (const QString& glob : database.mimeTypeForName(QString::fromStdString(name)).globPatterns())
                add(glob.toStdString());
        // Added whatever type the database gives them, so the patterns cover the extensions
        // isMediaFile accepts outright.
        for (const std::string& extension : mediaContainerExtensions()) add("*." + extension);
        return out;
    }();
    return globs;
}

bool isMediaFile(std::string_view path) {
    const std::string extension = lowerExtension(path);
    if (extension.empty()) return false;
    const auto& containers = mediaContainerExtensions();
    if (std::find(containers.begin(), containers.end(), extension) != containers.end()) return true;
    static std::mutex lock;
    static std::unordered_map<std::string, bool> known;
    {
        std::lock_guard<std::mutex> held(lock);
        if (auto found = known.find(extension); found != known.end()) return found->second;
    }
    // Looked up without the lock, so other threads are not held up. Two may look up one extension
    // together; emplace keeps the first answer.
    const bool media = isMediaType(typeOfExtension(extension));
    std::lock_guard<std::mutex> held(lock);
    known.emplace(extension, media);
    return media;
}

}  // namespace lumivane

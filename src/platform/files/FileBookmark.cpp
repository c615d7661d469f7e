/*
 * Records which file a path led to and finds that file again later. FileBookmark::of takes the
 * identity from statx, data() packs it into bytes, and read() accepts only bytes of exactly that
 * layout. resolve() tries the old path first and then searches nearby folders, with isAt()
 * deciding on each candidate. The record itself is not changed by resolving, so lastPath stays the
 * old path even when the file turns up elsewhere.
 */
#include "platform/files/FileBookmark.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <deque>
#include <utility>

#include "platform/files/Trash.h"

namespace lumivane {

namespace {

// "LVBM", then the version.
constexpr std::uint8_t magic[4] = {'L', 'V', 'B', 'M'};
constexpr std::uint8_t version = 1;
constexpr std::uint8_t hasBirthTime = 1;

// The search's bounds below the folder above the one that held the file.
constexpr int searchDepth = 3;
constexpr int searchEntries = 20000;

std::optional<FileBookmark> identityAt(const std::string& path) {
    struct statx info {};
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &info) != 0)
        return std::nullopt;
    FileBookmark mark;
    mark.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    mark.number = info.stx_ino;
    // statx succeeds even where there is no birth time to give; only the returned mask tells
    // whether stx_btime is filled in. 2 s and 5 ns become 2000000005.
    if (info.stx_mask & STATX_BTIME)
        mark.birthNanoseconds = static_cast<std::int64_t>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
    mark.lastPath = path;
    return mark;
}

// Lowest byte first, whatever the machine's own order: 258 in 4 bytes is 2, 1, 0, 0.
void put(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads little-endian fields from stored bytes; every read checks the length.
class Reader {
public:
    // Keeps a reference, so the bytes must outlive the reader.
    explicit Reader(const Bytes& data) : data_(data) {}
    bool take(std::uint64_t& value, int bytes) {
        // at_ never passes the size, so the subtraction can't wrap, whatever length the stored
        // bytes claim.
        if (data_.size() - at_ < static_cast<std::size_t>(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(data_[at_++]) << (8 * i);
        return true;
    }
    bool takeText(std::string& text, std::size_t length) {
        if (data_.size() - at_ < length) return false;
        text.assign(reinterpret_cast<const char*>(data_.data() + at_), length);
        at_ += length;
        return true;
    }
    bool atEnd() const { return at_ == data_.size(); }

private:
    const Bytes& data_;
    std::size_t at_ = 0;
};

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::string childOf(const std::string& folder, const char* name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

// Looks for the file among folder's entries and, down to maxDepth levels, in its sub-folders on the
// same device, breadth first; hit is where it was found. Every entry looked at counts against budget.
bool search(const FileBookmark& mark, const std::string& folder, int maxDepth, int& budget, std::string& hit) {
    // Each queued folder carries its level; the starting folder is level 1, so maxDepth 1 looks at
    // its entries and enters none of them.
    std::deque<std::pair<std::string, int>> folders{{folder, 1}};
    while (!folders.empty()) {
        auto [path, depth] = std::move(folders.front());
        folders.pop_front();
        DIR* dir = ::opendir(path.c_str());
        if (!dir) continue;
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') continue;  // ".", ".." and hidden entries
            // Running out ends the whole search, including the folders still queued.
            if (--budget < 0) {
                ::closedir(dir);
                return false;
            }
            const std::string child = childOf(path, entry->d_name);
            // The number from readdir is a cheap first filter; only an entry that matches it costs
            // the statx call in isAt().
            if (entry->d_ino == mark.number && mark.isAt(child)) {
                ::closedir(dir);
                hit = child;
                return true;
            }
            if (depth >= maxDepth) continue;
            unsigned char type = entry->d_type;
            struct stat info {};
            // Known folders need lstat too, for their device number. As lstat doesn't follow
            // links, a link to a folder counts as no folder and isn't entered; DT_REG here just
            // means "not a folder".
            if (type == DT_UNKNOWN || type == DT_DIR) {
                if (::lstat(child.c_str(), &info) != 0) continue;
                type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
            }
            if (type != DT_DIR || info.st_dev != mark.device || isInTrash(child)) continue;
            folders.emplace_back(child, depth + 1);
        }
        ::closedir(dir);
    }
    return false;
}

}  // namespace

std::optional<FileBookmark> FileBookmark::of(const std::string& path) {
    // A relative path would mean another place once the working directory changes; read() refuses
    // one as well.
    if (path.empty() || path.front() != '/') return std::nullopt;
    return identityAt(path);
}

// The fixed part is 34 bytes: magic 4, version 1, flags 1, three numbers of 8 each and a path
// length of 4. The path follows without a terminator, so "/a" makes 36 bytes. read() must take the
// fields in this same order and widths.
Bytes FileBookmark::data() const {
    Bytes out(std::begin(magic), std::end(magic));
    out.push_back(version);
    // The flag tells a missing birth time from a real one of 0, since both store 0 below.
    out.push_back(birthNanoseconds ? hasBirthTime : 0);
    put(out, device, 8);
    put(out, number, 8);
    put(out, static_cast<std::uint64_t>(birthNanoseconds.value_or(0)), 8);
    put(out, lastPath.size(), 4);
    out.insert(out.end(), lastPath.begin(), lastPath.end());
    return out;
}

std::optional<FileBookmark> FileBookmark::read(const Bytes& data) {
    if (data.size() < sizeof magic + 2 || !std::equal(std::begin(magic), std::end(magic), data.begin()) ||
        data[4] != version)
        return std::nullopt;
    Reader reader(data);
    std::uint64_t skipped = 0, flags = 0, birth = 0, length = 0;
    FileBookmark mark;
    // The first 5 bytes were checked above and are skipped. atEnd() refuses trailing bytes, so the
    // length field must match the path exactly.
    if (!reader.take(skipped, 5) || !reader.take(flags, 1) || !reader.take(mark.device, 8) ||
        !reader.take(mark.number, 8) || !reader.take(birth, 8) || !reader.take(length, 4) ||
        !reader.takeText(mark.lastPath, length) || !reader.atEnd() || mark.lastPath.empty() ||
        mark.lastPath.front() != '/')
        return std::nullopt;
    if (flags & hasBirthTime) mark.birthNanoseconds = static_cast<std::int64_t>(birth);
    return mark;
}

bool FileBookmark::isAt(const std::string& path) const {
    auto now = identityAt(path);
    if (!now || now->device != device || now->number != number) return false;
    // Birth times are compared only when both sides have one; otherwise device and number decide.
    return !birthNanoseconds || !now->birthNanoseconds || *now->birthNanoseconds == *birthNanoseconds;
}

std::optional<std::string> FileBookmark::resolve() const {
    if (isAt(lastPath)) return lastPath;
    int budget = searchEntries;
    std::string hit;
    const std::string parent = parentOf(lastPath);
    if (search(*this, parent, 1, budget, hit)) return hit;
    // The wider search gets a fresh budget, so a crowded parent folder can't use it up. For
    // "/a/b/c.txt" the first search covers "/a/b" alone, the second "/a" and two levels of folders
    // below it.
    budget = searchEntries;
    if (parent != "/" && search(*this, parentOf(parent), searchDepth, budget, hit)) return hit;
    return std::nullopt;
}

std::optional<Bytes> makeBookmark(const std::string& path) {
    if (auto mark = FileBookmark::of(path)) return mark->data();
    return std::nullopt;
}

std::optional<std::string> resolveBookmark(const Bytes& data) {
    if (auto mark = FileBookmark::read(data)) return mark->resolve();
    return std::nullopt;
}

}  // namespace lumivane

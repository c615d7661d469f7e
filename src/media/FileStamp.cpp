/*
 * Turns a file's attributes, read afresh with stat on each call, into either a stamp for comparing
 * or a text for naming caches. Both key functions go through keyText, which differs only in
 * whether the file number is appended. cacheFileName hashes the longer key and writes the hash in
 * base 36 behind the readable stem. Names depend on the exact key bytes, so changing the key's
 * layout or the hash gives every file a new cache name.
 */
#include "media/FileStamp.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace lumivane {

std::optional<FileStamp> readFileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    FileStamp stamp;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedNanoseconds =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    stamp.number = static_cast<std::int64_t>(st.st_ino);
    return stamp;
}

std::uint64_t fnv1a64(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Unsigned, because a negative char would be sign-extended and flip the upper bits of the hash
    // for non-ASCII paths.
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Digits come out lowest first, so each goes in at the front: 71 gives "z" (35), then "1", hence
// "1z". The do loop runs once even for zero.
std::string base36(std::uint64_t value) {
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), digits[value % 36]);
        value /= 36;
    } while (value != 0);
    return out;
}

namespace {

// The defaults stay when stat fails; the date alone stays when the time can't be split into
// calendar fields.
std::string keyText(const std::string& path, bool withNumber) {
    std::string size = "0";
    std::string date = "0001-01-01 00:00:00 +0000";
    std::string number = "0";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        size = std::to_string(static_cast<long long>(st.st_size));
        number = std::to_string(static_cast<unsigned long long>(st.st_ino));
        std::time_t seconds = st.st_mtim.tv_sec;
        std::tm utc {};
        if (::gmtime_r(&seconds, &utc)) {
            const int year = utc.tm_year + 1900;
            if (year >= 0 && year <= 9999) {
                // Written by hand: transcript lookups name caches often, and printf is the slow part here.
                const auto put = [](char* at, int value, int digits) {
                    // Fills from the right and pads with zeros: 7 in two digits becomes "07".
                    for (int i = digits - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
                };
                date = "0000-00-00 00:00:00 +0000";
                put(&date[0], year, 4);
                put(&date[5], utc.tm_mon + 1, 2);
                put(&date[8], utc.tm_mday, 2);
                put(&date[11], utc.tm_hour, 2);
                put(&date[14], utc.tm_min, 2);
                put(&date[17], utc.tm_sec, 2);
            } else {
                char text[96];
                std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", year, utc.tm_mon + 1,
                              utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
                date = text;
            }
        }
    }
    std::string key = path + "|" + size + "|" + date;
    if (withNumber) key += "|" + number;
    return key;
}

}  // namespace

std::string cacheKeyText(const std::string& path) { return keyText(path, true); }

std::string analysisKeyText(const std::string& path) { return keyText(path, false); }

std::string cacheStem(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::size_t dot = name.find_last_of('.');
    // A dot in first place is kept: ".clip" stays whole, while "a.tar.gz" becomes "a.tar".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string cacheFileName(const std::string& path) { return cacheStem(path) + "-" + base36(fnv1a64(cacheKeyText(path))); }

}  // namespace lumivane

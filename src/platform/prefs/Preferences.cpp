/*
 * Keeps the settings as one JSON object in memory, with a second map that holds the original text
 * of the values read from the file. The getters and changes go through find(), which loads the
 * file the first time, so constructing a store reads nothing. A change passes through store() or
 * remove(), which update both maps, write the whole file through save() and only then tell the
 * observers. Failures end in lastError_, and noteProblem() passes them to the log and the problem
 * handler.
 */
#include "platform/prefs/Preferences.h"

#include <chrono>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "model/JsonCursor.h"
#include "platform/files/AppPaths.h"
#include "platform/files/AtomicFile.h"
#include "platform/json/OutsideJson.h"
#include "platform/log/LogLine.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// Far beyond any real settings file; anything bigger is treated as damaged.
constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

// Text that isn't valid UTF-8 gets replacement characters rather than failing.
std::string jsonText(const nlohmann::json& value, int indent = -1) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string quoted(const fs::path& path) { return "\u201C" + path.string() + "\u201D"; }

// A free name beside the file for keeping a damaged copy.
fs::path asideName(const fs::path& file) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = file.filename().string() + ".corrupt-" + std::to_string(seconds);
    fs::path candidate = file.parent_path() / base;
    std::error_code ignored;
    // If "x.corrupt-50" is taken, "x.corrupt-50-2" is tried next, then "x.corrupt-50-3".
    for (int n = 2; fs::exists(candidate, ignored); ++n)
        candidate = file.parent_path() / (base + "-" + std::to_string(n));
    return candidate;
}

// The text of each top-level value of a JSON object that has been parsed already (so is well formed).
std::map<std::string, std::string> valueTexts(std::string_view text) {
    std::map<std::string, std::string> texts;
    try {
        JsonCursor cursor(text);
        cursor.beginObject();
        for (std::string key; cursor.nextKey(key);) {
            cursor.peek();
            const std::size_t start = cursor.offset();
            cursor.skipValue();
            // The slice keeps the value's own spacing, and a key that occurs twice keeps its last
            // text.
            texts[key] = std::string(text.substr(start, cursor.offset() - start));
        }
    } catch (const JsonCursor::SyntaxError&) {
        // Without these texts nothing is lost: serialized() then formats the parsed values itself.
        return {};
    }
    return texts;
}

}  // namespace

Preferences& Preferences::shared() {
    static Preferences instance(AppPaths::preferencesFile());
    return instance;
}

Preferences::Preferences(fs::path file) : file_(std::move(file)) {}

void Preferences::load() const {
    if (loaded_)
        return;
    // Set before reading, so that a problem handler which reads a setting while load() reports to
    // it doesn't start a second load.
    loaded_ = true;

    auto text = readWholeFile(file_, kMaxFileSize);
    bool damaged = false;
    if (text) {
        auto parsed = parseOutsideJson(*text);
        if (parsed.is_object()) {
            values_ = std::move(parsed);
            readText_ = valueTexts(*text);
        } else {
            damaged = true;
        }
    } else if (text.error().kind == ErrorKind::notFound) {
        return;
    } else {
        std::error_code ignored;
        // Bad input counts as damage only for a regular file. Anything else that can't be read
        // stays where it is, with saving blocked.
        damaged = text.error().kind == ErrorKind::badInput && fs::is_regular_file(file_, ignored);
        if (!damaged) {
            saveBlocked_ = true;
            lastError_ = text.error();
            noteProblem(*lastError_);
            return;
        }
    }
    if (!damaged)
        return;

    const fs::path aside = asideName(file_);
    std::error_code error;
    fs::rename(file_, aside, error);
    if (error) {
        // The damaged file is still in its place, so saving is blocked to keep the next change
        // from replacing it.
        saveBlocked_ = true;
        lastError_ = makeError(ErrorKind::io, "The damaged settings file " + quoted(file_) +
                                                  " couldn't be set aside: " + error.message() + ".");
    } else {
        lastError_ = makeError(ErrorKind::badInput, "The settings file " + quoted(file_) +
                                                        " was damaged; it was kept as " + quoted(aside) +
                                                        " and settings start afresh.");
    }
    noteProblem(*lastError_);
}

// Logs at once; a problem that finds no handler waits in untold_ until setProblemHandler()
// delivers it.
void Preferences::noteProblem(const Error& error) const {
    logLine(error.message);
    if (problemHandler_) problemHandler_(error);
    else untold_.push_back(error);
}

void Preferences::setProblemHandler(ProblemHandler handler) {
    problemHandler_ = std::move(handler);
    if (!problemHandler_) return;
    // The list is emptied before the first call, so each waiting problem is handed over once, even
    // if the handler sets another handler.
    for (const Error& error : std::exchange(untold_, {})) problemHandler_(error);
}

// The pointer leads into values_ and holds only until that entry is changed or removed, which is
// why the public getters return copies.
const nlohmann::json* Preferences::find(const std::string& key) const {
    load();
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

std::optional<bool> Preferences::boolValue(const std::string& key) const {
    const auto* value = find(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<std::int64_t> Preferences::integerValue(const std::string& key) const {
    const auto* value = find(key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // Unsigned numbers pass the integer check too. 9223372036854775808 is one more than int64 can
    // hold and would turn negative, so it gives nothing.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return value->get<std::int64_t>();
}

std::optional<double> Preferences::doubleValue(const std::string& key) const {
    const auto* value = find(key);
    // Integers are accepted here, so a stored 3 reads as 3.0, while integerValue() refuses a
    // stored 3.0.
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<std::string> Preferences::stringValue(const std::string& key) const {
    const auto* value = find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::vector<std::string>> Preferences::stringListValue(const std::string& key) const {
    const auto* value = find(key);
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<std::string> list;
    list.reserve(value->size());
    for (const auto& item : *value) {
        // One item of another type refuses the whole list: ["a", 1] gives nothing, whereas []
        // gives an empty list.
        if (!item.is_string())
            return std::nullopt;
        list.push_back(item.get<std::string>());
    }
    return list;
}

std::optional<nlohmann::json> Preferences::jsonValue(const std::string& key) const {
    const auto* value = find(key);
    if (!value)
        return std::nullopt;
    return *value;
}

bool Preferences::contains(const std::string& key) const { return find(key) != nullptr; }

void Preferences::set(const std::string& key, bool value) { store(key, value); }
void Preferences::set(const std::string& key, std::int64_t value) { store(key, value); }
// Without this overload a plain int would be ambiguous between bool, int64 and double.
void Preferences::set(const std::string& key, int value) { store(key, static_cast<std::int64_t>(value)); }
void Preferences::set(const std::string& key, double value) { store(key, value); }
void Preferences::set(const std::string& key, std::string value) { store(key, std::move(value)); }
// A pointer would otherwise convert to bool sooner than to std::string. Null is stored as an empty
// string.
void Preferences::set(const std::string& key, const char* value) { store(key, std::string(value ? value : "")); }
void Preferences::set(const std::string& key, std::vector<std::string> value) { store(key, std::move(value)); }
void Preferences::setJson(const std::string& key, nlohmann::json value) { store(key, std::move(value)); }

void Preferences::remove(const std::string& key) {
    if (!find(key))
        return;
    values_.erase(key);
    readText_.erase(key);
    save();
    tellObservers(key);
}

const std::optional<Error>& Preferences::lastError() const {
    load();
    return lastError_;
}

void Preferences::store(const std::string& key, nlohmann::json value) {
    // Compared as text, since JSON equality counts 1 and 1.0 the same and the type must be kept.
    const auto* existing = find(key);
    const bool same = existing && jsonText(*existing) == jsonText(value);
    // After a failed save, setting even the same value goes on to save(), which tries the write
    // again; observers aren't told then.
    if (same && !unsaved_)
        return;
    values_[key] = std::move(value);
    // The old text must go, or serialized() would write it instead of the new value.
    readText_.erase(key);
    save();
    if (!same)
        tellObservers(key);
}

Preferences::ObserverToken Preferences::observe(Observer observer) {
    // Tokens only count up and the map is ordered by them, so observers are called in the order
    // they registered.
    const ObserverToken token = nextObserver_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void Preferences::stopObserving(ObserverToken token) { observers_.erase(token); }

void Preferences::tellObservers(const std::string& key) {
    // Tokens are collected first because an observer may change the map while it runs. Looking
    // each one up again skips those stopped meanwhile, and observers added during the round wait
    // for the next change.
    std::vector<ObserverToken> tokens;
    for (const auto& entry : observers_)
        tokens.push_back(entry.first);
    for (const ObserverToken token : tokens) {
        const auto found = observers_.find(token);
        if (found == observers_.end())
            continue;
        const Observer observer = found->second;  // it may stop observing while it runs
        observer(key);
    }
}

std::string Preferences::serialized() const {
    if (values_.empty())
        return "{}\n";
    std::string text = "{";
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        // A length of 1 means only the opening brace is there, so the first entry gets no comma.
        text += text.size() == 1 ? "\n    " : ",\n    ";
        text += jsonText(it.key()) + ": ";
        if (const auto read = readText_.find(it.key()); read != readText_.end()) {
            text += read->second;
            continue;
        }
        // As a pretty-printed object would hold it: each line one level in.
        for (const char c : jsonText(*it, 4)) {
            text += c;
            // Line breaks inside strings are escaped by the dump, so only layout breaks are found
            // here. A member that the dump indents by 4 ends up at 8.
            if (c == '\n')
                text += "    ";
        }
    }
    return text + "\n}\n";
}

void Preferences::save() {
    // Nothing clears saveBlocked_, so once load() has set it, changes stay in memory for the life
    // of this object.
    if (saveBlocked_) {
        unsaved_ = true;
        lastError_ = makeError(ErrorKind::io, "Settings weren't saved, because the existing file " + quoted(file_) +
                                                  " couldn't be read.");
        // Only the first failure in a row is passed on; later ones just update lastError_ until a
        // save succeeds.
        if (!std::exchange(saveFailureTold_, true))
            noteProblem(*lastError_);
        return;
    }
    std::error_code ignored;
    fs::create_directories(file_.parent_path(), ignored);  // a failure shows in the write below
    auto written = writeFileAtomically(file_, serialized(), FileAccess::ownerOnly);
    if (written) {
        unsaved_ = false;
        saveFailureTold_ = false;
        lastError_.reset();
    } else {
        unsaved_ = true;
        lastError_ = makeError(written.error().kind, "Settings couldn't be saved. " + written.error().message);
        if (!std::exchange(saveFailureTold_, true))
            noteProblem(*lastError_);
    }
}

}  // namespace lumivane

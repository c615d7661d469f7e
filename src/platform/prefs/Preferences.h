#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/JsonDepth.h"
#include "model/Result.h"

namespace lumivane {

// The program's one store of user settings: a JSON object of keys to values, where each value keeps its
// JSON type (a boolean stays a boolean, an integer an integer). Defaults belong to the callers: a getter
// answers nothing when the key is missing or holds a value of another type.
//
// The file is read at first use and kept in memory. Each change is written through at once, atomically,
// readable by its owner only (it lists recent projects), as a JSON object with sorted keys, one key per
// line. Values the program stored are pretty-printed; values read from the file and not changed since
// are written back exactly as they were read, so that a value the program doesn't know is never
// re-indented level by level. A missing file is an empty store. A file that is not a JSON object, or
// that nests arrays and objects deeper than maximumNesting, is set aside as
// "<name>.corrupt-<unix seconds>" (never overwritten) and the store starts empty.
//
// A failed save keeps the change in memory and is reported by lastError(); the next change saves the
// whole store again. If the file exists but can't be read, changes are kept in memory only, so that the
// unread settings are not overwritten.
//
// Problems a person must hear of (a damaged file set aside, an unreadable file, saves failing) are
// written to standard error once each and handed once to the problem handler; a failed save is told
// again only after a save has succeeded in between.
//
// Thread contract: main thread only. Background work that needs a setting gets it passed in.
class Preferences {
public:
    // The program's store, at AppPaths::preferencesFile() as it was when first asked for.
    static Preferences& shared();

    explicit Preferences(std::filesystem::path file);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    const std::filesystem::path& file() const { return file_; }

    std::optional<bool> boolValue(const std::string& key) const;             // only a JSON boolean
    std::optional<std::int64_t> integerValue(const std::string& key) const;  // only a JSON integer that fits
    std::optional<double> doubleValue(const std::string& key) const;         // any JSON number
    std::optional<std::string> stringValue(const std::string& key) const;
    std::optional<std::vector<std::string>> stringListValue(const std::string& key) const;  // strings only
    std::optional<nlohmann::json> jsonValue(const std::string& key) const;  // any value, e.g. a dictionary
    bool contains(const std::string& key) const;

    void set(const std::string& key, bool value);
    void set(const std::string& key, std::int64_t value);
    void set(const std::string& key, int value);
    void set(const std::string& key, double value);
    void set(const std::string& key, std::string value);
    void set(const std::string& key, const char* value);  // a string, not a bool
    void set(const std::string& key, std::vector<std::string> value);
    void setJson(const std::string& key, nlohmann::json value);
    void remove(const std::string& key);

    // The most recent failure to read or save the file; cleared by the next successful save.
    const std::optional<Error>& lastError() const;

    // Who tells the person of problems (see above). Problems noted before a handler is set are handed
    // to it when it is set. Empty: they wait.
    using ProblemHandler = std::function<void(const Error&)>;
    void setProblemHandler(ProblemHandler handler);

    // Who hears of changes: after a key is set to another value than it held, or removed, each observer
    // is called with the key (setting the value a key already holds tells no one). An observer may stop
    // observing, itself or another, while it is called; one that stopped is not called again.
    using Observer = std::function<void(const std::string& key)>;
    using ObserverToken = std::uint64_t;
    ObserverToken observe(Observer observer);
    void stopObserving(ObserverToken token);

    // Arrays and objects nested deeper than this make a settings file damaged.
    static constexpr int maximumNesting = maximumJsonDepth;

private:
    const nlohmann::json* find(const std::string& key) const;
    void load() const;
    void store(const std::string& key, nlohmann::json value);
    void save();
    std::string serialized() const;
    void noteProblem(const Error& error) const;
    void tellObservers(const std::string& key);

    std::filesystem::path file_;
    mutable bool loaded_ = false;
    mutable bool saveBlocked_ = false;  // the file exists but couldn't be read
    mutable nlohmann::json values_ = nlohmann::json::object();
    mutable std::optional<Error> lastError_;
    bool unsaved_ = false;  // memory differs from the file after a failed save
    // Each value read from the file and not changed since: its text as it stood there.
    mutable std::map<std::string, std::string> readText_;
    mutable std::vector<Error> untold_;  // problems noted while there was no handler
    mutable ProblemHandler problemHandler_;
    bool saveFailureTold_ = false;
    std::map<ObserverToken, Observer> observers_;
    ObserverToken nextObserver_ = 1;
};

}  // namespace lumivane

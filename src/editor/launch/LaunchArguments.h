#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// The command line as the launch routine reads it, taken once at its start. Element 0 (the program)
// takes part in the searches like any other element.
//
//   flag switch    present when some element equals the word exactly ("--play")
//   value switch   the element after the first element equal to the word, when there is one
//                  ("--seek" 12.5); a second occurrence of the word is never read
//   number         a value parsed as strtod reads it in the "C" locale ("12.5", "1e2", "-3"), the whole
//                  element consumed: blanks around it, units ("2s") or other text make it unparsable
//   path           a value made absolute against the current folder
//
// A value switch without its value, or with an unparsable number, counts as absent.
//
// Thread contract: any thread.
class LaunchArguments {
public:
    explicit LaunchArguments(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

    const std::vector<std::string>& all() const { return arguments_; }
    std::size_t count() const { return arguments_.size(); }

    bool has(std::string_view word) const;
    // The index of the first element equal to the word; none without one.
    std::optional<std::size_t> indexOf(std::string_view word) const;
    std::optional<std::string> value(std::string_view word) const;
    std::optional<double> number(std::string_view word) const;
    std::optional<std::filesystem::path> path(std::string_view word) const;
    // The element at the index as a path; none past the end.
    std::optional<std::filesystem::path> pathAt(std::size_t index) const;

    // The number an element reads as, or none (see above).
    static std::optional<double> parseNumber(const std::string& text);

private:
    std::vector<std::string> arguments_;
};

}  // namespace lumivane

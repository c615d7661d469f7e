#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// Small text helpers shared by the tool server, the bridge and the agent-app set-up.
namespace LaunchText {

// Whether the launch arguments hold the switch: the given list, else the running application's.
inline bool argumentGiven(const std::optional<std::vector<std::string>>& arguments, const std::string& argument) {
    if (arguments) return std::find(arguments->begin(), arguments->end(), argument) != arguments->end();
    return QCoreApplication::instance() && QCoreApplication::arguments().contains(QString::fromStdString(argument));
}

// The pieces of the text between separators, empty ones included (n separators give n + 1 pieces).
inline std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace LaunchText

}  // namespace lumivane

#include <deque>

#include "FuzzTargets.h"
#include "agents/HTTPRequest.h"
#include "agents/MCPBridge.h"
#include "agents/MCPToolRegistry.h"

namespace lumivane::fuzz {

namespace {

void require(bool holds, const char* promise) { fuzz::require(holds, "bridge", promise); }

}  // namespace

// The lines an agent app writes to "lumivane --mcp", one a line, and what the serving copy answers:
// a line "<STATUS BODY" is the next answer of the server (status 0, no answer, once they run out), any
// other line is read from standard input. No server, program or sleep is involved.
void bridgeLines(std::string_view bytes) {
    std::deque<BridgeAnswer> answers;
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const auto end = std::min(bytes.find('\n'), bytes.size());
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        if (line.starts_with('<')) {
            BridgeAnswer answer;
            const auto space = std::min(line.find(' '), line.size());
            for (const char c : line.substr(1, space - 1))
                if (c >= '0' && c <= '9' && answer.status < 1000) answer.status = answer.status * 10 + (c - '0');
            if (space < line.size()) answer.body = std::string(line.substr(space + 1));
            answers.push_back(std::move(answer));
        } else {
            lines.emplace_back(line);
        }
    }
    MCPBridgeSeams seams;
    int launches = 0;
    seams.post = [&](const std::string&, std::optional<std::string>& session, const std::optional<std::string>&) {
        if (answers.empty()) return BridgeAnswer{};
        BridgeAnswer answer = std::move(answers.front());
        answers.pop_front();
        if (!session) session = "fuzz-session";
        return answer;
    };
    seams.launch = [&] {
        ++launches;
        return std::optional<std::string>();
    };
    seams.sleep = [](std::chrono::milliseconds) {};
    seams.attempts = 3;
    static const MCPToolRegistry tools;
    MCPBridge bridge(std::string("fuzz"), tools, seams);
    for (const std::string& line : lines) {
        const auto out = bridge.handleLine(line);
        require(out.size() <= 1, "one line read is answered by one line at most");
        for (const std::string& printed : out) {
            require(!printed.empty() && printed.find('\n') == std::string::npos && HTTPText::isUTF8(printed),
                    "what is printed is one line of UTF-8 text");
        }
    }
    require(launches <= static_cast<int>(lines.size()), "the program is started at most once a line");
}

}  // namespace lumivane::fuzz

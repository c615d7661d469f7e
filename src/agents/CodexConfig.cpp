/*
 * Edits Codex's TOML configuration as lines of text, without a full TOML parser, so that the
 * user's own lines and comments stay as they were. Removal walks the lines once: a header sets the
 * current table, a key is joined to that table's path, and a value scanner follows what runs over
 * several lines. A line is kept whole or dropped whole, and an entry recognised as one that can't
 * be taken out that way is refused with an error. The section written here has the plain header
 * that the connection test looks for.
 */
#include "agents/CodexConfig.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "agents/LaunchText.h"

namespace lumivane::CodexConfig {

namespace {

constexpr const char* kCannotRemove =
    "Lumivane couldn't take its old entry out of Codex's config.toml; remove the lumivane server from that file "
    "and connect again.";

// '\r' counts as blank, so the lines of a CRLF file are read like others; removeSection still
// keeps the untrimmed line.
std::string_view trimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

void skipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

bool isBareKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A dotted key from position i: bare, "basic" or 'literal' parts joined by dots. Leaves i after it.
std::optional<std::vector<std::string>> parseKey(std::string_view s, std::size_t& i) {
    // For 'mcp_servers."lumivane".env = 1' this gives mcp_servers, lumivane, env and leaves i on
    // the '='. Quoted and bare spellings thus compare equal. An unclosed quote or an empty bare
    // part, as in "a..b", gives none.
    std::vector<std::string> path;
    while (true) {
        skipBlanks(s, i);
        if (i >= s.size()) return std::nullopt;
        std::string part;
        if (s[i] == '"') {
            ++i;
            while (i < s.size() && s[i] != '"') {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char e = s[i + 1];
                    part.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                    i += 2;
                } else {
                    part.push_back(s[i++]);
                }
            }
            if (i >= s.size()) return std::nullopt;
            ++i;
        } else if (s[i] == '\'') {
            const std::size_t close = s.find('\'', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            part = std::string(s.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const std::size_t start = i;
            while (i < s.size() && isBareKeyChar(s[i])) ++i;
            if (i == start) return std::nullopt;
            part = std::string(s.substr(start, i - start));
        }
        path.push_back(std::move(part));
        skipBlanks(s, i);
        if (i < s.size() && s[i] == '.') {
            ++i;
            continue;
        }
        return path;
    }
}

struct Header {
    std::vector<std::string> path;
    bool commented = false;  // something follows the closing bracket
};

// A table header "[a.b]" or "[[a.b]]", with only blanks or a comment after it.
std::optional<Header> parseHeader(std::string_view line) {
    if (line.empty() || line[0] != '[') return std::nullopt;
    const bool array = line.starts_with("[[");
    std::size_t i = array ? 2 : 1;
    auto path = parseKey(line, i);
    if (!path) return std::nullopt;
    skipBlanks(line, i);
    const std::string_view close = array ? "]]" : "]";
    if (line.substr(i, close.size()) != close) return std::nullopt;
    i += close.size();
    skipBlanks(line, i);
    if (i < line.size() && line[i] != '#') return std::nullopt;
    return Header{std::move(*path), i < line.size()};
}

// Two parts or more, so [mcp_servers.lumivane.env] matches as well, but [mcp_servers] alone, which
// may hold other servers, doesn't.
bool isOurs(const std::vector<std::string>& path) {
    return path.size() >= 2 && path[0] == "mcp_servers" && path[1] == "lumivane";
}

// Follows a value over lines: open brackets and braces, and multi-line strings.
struct ValueScan {
    int depth = 0;
    enum class Open { none, basic, literal } open = Open::none;

    bool continues() const { return depth > 0 || open != Open::none; }

    // Call it once for each line of a value, in order; what is open carries over. After "[" the
    // depth is 1, a line '"a]", # ]' leaves it at 1 because strings and comments are passed over,
    // and "]" brings it to 0, where the value ends.
    void scan(std::string_view s) {
        std::size_t i = 0;
        while (i < s.size()) {
            if (open == Open::basic) {
                if (s[i] == '\\') {
                    // A backslash at the line's end carries i past the end, which the loop's test
                    // stops.
                    i += 2;
                } else if (s.substr(i, 3) == "\"\"\"") {
                    i += 3;
                    open = Open::none;
                } else {
                    ++i;
                }
                continue;
            }
            if (open == Open::literal) {
                if (s.substr(i, 3) == "'''") {
                    i += 3;
                    open = Open::none;
                } else {
                    ++i;
                }
                continue;
            }
            const char c = s[i];
            if (c == '#') return;
            if (c == '"') {
                if (s.substr(i, 3) == "\"\"\"") {
                    open = Open::basic;
                    i += 3;
                    continue;
                }
                // A one-line string isn't carried over: without a closing quote, it ends with the
                // line.
                ++i;
                while (i < s.size() && s[i] != '"') i += s[i] == '\\' ? 2 : 1;
                ++i;
            } else if (c == '\'') {
                if (s.substr(i, 3) == "'''") {
                    open = Open::literal;
                    i += 3;
                    continue;
                }
                const std::size_t close = s.find('\'', i + 1);
                i = close == std::string_view::npos ? s.size() : close + 1;
            } else {
                if (c == '[' || c == '{') ++depth;
                if ((c == ']' || c == '}') && depth > 0) --depth;
                ++i;
            }
        }
    }
};

std::vector<std::string_view> splitLines(std::string_view text) { return LaunchText::split(text, '\n'); }

}  // namespace

std::string tomlString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    out += "\"";
    return out;
}

const std::vector<std::string>& passedVariables() {
    static const std::vector<std::string> names{
        // the display: X, Wayland, and which of them the session runs
        "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
        // the session's runtime folder (where the running copy is found) and its bus (the desktop portal)
        "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
        // where the program keeps its settings and files
        "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LUMIVANE_HOME"};
    return names;
}

// isConnected and removeSection recognise the section by this header, so the three must change
// together. Each line ends in \n, so the result can close a file as it is.
std::string section(const std::filesystem::path& launcher) {
    std::string variables;
    for (const auto& name : passedVariables()) variables += (variables.empty() ? "" : ", ") + tomlString(name);
    return "[mcp_servers.lumivane]\n"
           "command = \"/bin/sh\"\n"
           "args = [" + tomlString(launcher.string()) + "]\n"
           "env_vars = [" + variables + "]\n"
           "startup_timeout_sec = 30\n"
           "tool_timeout_sec = 300\n";
}

// Accepts only a plain [mcp_servers.lumivane] header, its parts quoted or not; a sub-table alone,
// an array table or a header with a comment after it doesn't count.
bool isConnected(std::string_view text) {
    for (const auto line : splitLines(text)) {
        const auto header = parseHeader(trimBlanks(line));
        if (header && !header->commented && !trimBlanks(line).starts_with("[[") &&
            header->path == std::vector<std::string>{"mcp_servers", "lumivane"})
            return true;
    }
    return false;
}

Result<std::string> removeSection(std::string_view text) {
    const auto lines = splitLines(text);
    std::vector<bool> keep(lines.size(), true);
    std::vector<std::string> table;  // the table the current lines belong to; empty: the top
    bool droppingTable = false;      // inside the program's table or one of its sub-tables
    bool inValue = false;            // a value goes on over this line
    bool valueDropped = false;
    bool valueIsServers = false;     // a value of "mcp_servers" itself, as an inline table
    ValueScan scan;

    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        // The further lines of a value share the fate of its first line and aren't read as headers
        // or keys, so a line such as "[1, 2]," inside an array doesn't start a table.
        if (inValue) {
            keep[n] = !valueDropped;
            if (valueIsServers && line.find("lumivane") != std::string_view::npos)
                return makeError(ErrorKind::unsupported, kCannotRemove);
            scan.scan(line);
            inValue = scan.continues();
            continue;
        }
        const std::string_view t = trimBlanks(line);
        if (t.empty() || t[0] == '#') {
            // Blank lines and comments below the program's header go with it; those above it stay.
            keep[n] = !droppingTable;
            continue;
        }
        if (t[0] == '[') {
            const auto header = parseHeader(t);
            // A header that can't be read leaves the state as it was, but one that mentions the
            // program stops the removal.
            if (!header) {
                if (t.find("lumivane") != std::string_view::npos)
                    return makeError(ErrorKind::unsupported, kCannotRemove);
                keep[n] = !droppingTable;
                continue;
            }
            droppingTable = isOurs(header->path);
            keep[n] = !droppingTable;
            if (!droppingTable) table = header->path;
            continue;
        }

        std::size_t i = 0;
        const auto key = parseKey(t, i);
        if (!key || i >= t.size() || t[i] != '=') {
            if (!droppingTable && t.find("lumivane") != std::string_view::npos)
                return makeError(ErrorKind::unsupported, kCannotRemove);
            keep[n] = !droppingTable;
            continue;
        }
        // Under [mcp_servers], 'lumivane.command = "x"' gives mcp_servers, lumivane, command and
        // is dropped, just like the same key written in full at the top.
        std::vector<std::string> full = table;
        full.insert(full.end(), key->begin(), key->end());
        valueDropped = droppingTable || isOurs(full);
        // In 'mcp_servers = { lumivane = ... }' other servers may share the same lines, so
        // dropping whole lines could lose them; it is refused if the name appears on any line of
        // the value.
        valueIsServers = !valueDropped && full == std::vector<std::string>{"mcp_servers"};
        if (valueIsServers && t.find("lumivane") != std::string_view::npos)
            return makeError(ErrorKind::unsupported, kCannotRemove);
        keep[n] = !valueDropped;
        scan = ValueScan{};
        scan.scan(t.substr(i + 1));
        inValue = scan.continues();
    }

    // Blank lines at the end go too, so repeated connecting doesn't pile them up. "a = 1", a blank
    // line and the program's section come out as "a = 1", with no line end; the callers add their
    // own.
    std::vector<std::string_view> kept;
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (keep[n]) kept.push_back(lines[n]);
    while (!kept.empty() && trimBlanks(kept.back()).empty()) kept.pop_back();
    std::string out;
    for (std::size_t n = 0; n < kept.size(); ++n) {
        if (n) out.push_back('\n');
        out += kept[n];
    }
    return out;
}

}  // namespace lumivane::CodexConfig

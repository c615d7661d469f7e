// A stand-in for the outside agents' command-line tools, installed by the session tests as "claude" and
// "codex" in a test home's .local/bin. It does what the test wrote into "$HOME/fake-agent.json":
//
//   status            what the status command ("claude auth status --json", "codex login status") prints
//   statusAfterLogin  what it prints once the sign-in command has run ("$HOME/fake-signed-in" exists)
//   statusExit        the status command's exit code (0 unless told)
//   login             what the sign-in command prints (it then makes "$HOME/fake-signed-in")
//   vanish            the status command removes the tool itself afterwards (a run then can't start it)
//   tool, arguments   a run posts this one tool call to the address on its command line
//   transcript        a run prints these pieces to standard output, one write each
//   stderr            a run prints this to standard error, then the bytes of "$HOME/fake-stderr" if any
//   statusHang        the status command waits until it is ended
//   statusFlood       the status command first prints this many bytes, then makes "$HOME/fake-flooded"
//   hang              a run then waits until it is killed
//   ignoreTerm        … and ignores the terminate signal
//   exit              the run's exit code
//
// Every call appends one JSON line to "$HOME/fake-calls.jsonl": its arguments, folder, pid, what came
// on standard input (runs only) and the HTTP status of its post.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string readAll(std::istream& in) {
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The tool server's address on the command line, for either tool.
std::string addressOf(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "--mcp-config") return json::parse(arguments[i + 1])["mcpServers"]["lumivane"]["url"];
    const std::string prefix = "mcp_servers.lumivane.url=\"";
    for (const auto& argument : arguments)
        if (argument.rfind(prefix, 0) == 0) return argument.substr(prefix.size(), argument.size() - prefix.size() - 1);
    return {};
}

// One POST of a tools/call to the address; the answer's HTTP status (0: none) and body.
std::pair<int, std::string> post(const std::string& address, const std::string& tool, const json& arguments) {
    const std::string rest = address.substr(std::string("http://127.0.0.1:").size());
    const int port = std::atoi(rest.c_str());
    const std::string path = rest.substr(rest.find('/'));
    const std::string body =
        json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", arguments}}}}.dump();
    const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) return {0, {}};
    writeAll(fd, request);
    std::string answer;
    char chunk[4096];
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    const std::size_t space = answer.find(' ');
    const std::size_t end = answer.find("\r\n\r\n");
    return {space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1),
            end == std::string::npos ? std::string() : answer.substr(end + 4)};
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    std::ifstream configFile(home / "fake-agent.json");
    const json config = json::parse(readAll(configFile), nullptr, false);
    auto setting = [&](const char* key, json fallback) {
        return config.is_object() && config.contains(key) ? config[key] : fallback;
    };

    std::vector<std::string> arguments(argv + 1, argv + argc);
    json record{{"argv", arguments}, {"cwd", fs::current_path().string()}, {"pid", ::getpid()}};
    auto keep = [&] { std::ofstream(home / "fake-calls.jsonl", std::ios::app) << record.dump() << "\n"; };

    const bool statusCommand = (arguments.size() == 3 && arguments[0] == "auth" && arguments[1] == "status") ||
                               (arguments.size() == 2 && arguments[0] == "login" && arguments[1] == "status");
    const bool signInCommand = (arguments.size() == 3 && arguments[0] == "auth" && arguments[1] == "login") ||
                               (arguments.size() == 1 && arguments[0] == "login");
    if (statusCommand) {
        keep();
        if (setting("statusHang", false).get<bool>())
            for (;;) ::pause();
        if (const auto flood = setting("statusFlood", 0).get<std::size_t>(); flood > 0) {
            const std::string chunk(64 * 1024, '{');
            for (std::size_t left = flood; left > 0;) {
                const std::size_t size = std::min(left, chunk.size());
                writeAll(1, chunk.substr(0, size));
                left -= size;
            }
            std::ofstream(home / "fake-flooded") << "yes";
        }
        const bool signedIn = fs::exists(home / "fake-signed-in");
        writeAll(1, setting(signedIn ? "statusAfterLogin" : "status", "").get<std::string>());
        if (setting("vanish", false).get<bool>()) fs::remove(fs::path(argv[0]));
        return setting("statusExit", 0).get<int>();
    }
    if (signInCommand) {
        keep();
        writeAll(1, setting("login", "").get<std::string>());
        std::ofstream(home / "fake-signed-in") << "yes";
        return 0;
    }

    // A run: the prompt, one tool call, the transcript, then the exit.
    if (setting("ignoreTerm", false).get<bool>()) ::signal(SIGTERM, SIG_IGN);
    record["stdin"] = readAll(std::cin);
    const std::string tool = setting("tool", "").get<std::string>();
    if (!tool.empty()) {
        const auto [status, body] = post(addressOf(arguments), tool, setting("arguments", json::object()));
        record["posted"] = status;
        record["answer"] = body;
    }
    keep();
    for (const auto& piece : setting("transcript", json::array())) {
        writeAll(1, piece.get<std::string>());
        ::usleep(2000);
    }
    writeAll(2, setting("stderr", "").get<std::string>());
    if (std::ifstream bytes(home / "fake-stderr", std::ios::binary); bytes) writeAll(2, readAll(bytes));
    if (setting("hang", false).get<bool>()) {
        std::ofstream(home / "fake-hanging") << ::getpid();
        for (;;) ::pause();
    }
    return setting("exit", 0).get<int>();
}

/*
 * Finds which user owns a TCP socket by treating the kernel's socket table as text. Both lookups
 * run the text through parse on each call and keep no state in between. For a live connection,
 * peerOwner asks the socket for its two addresses, formats them the way the table prints them and
 * compares strings.
 */
#include "agents/SocketOwners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumivane::SocketOwners {

std::vector<Row> parse(std::string_view table) {
    std::vector<Row> rows;
    std::istringstream in{std::string(table)};
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, queues, timer, retransmits;
        Row row;
        // Signed and 64 bits wide, so that a negative uid is still seen as negative before the
        // cast to uid_t, which is unsigned on Linux.
        long long uid = -1;
        // The two queue sizes are joined by a colon, and so are the timer's two numbers, so each
        // pair reads as one field and the uid is the eighth.
        if (!(fields >> slot >> row.local >> row.remote >> row.state >> queues >> timer >> retransmits >> uid)) continue;
        // listenerOwners uses the position of the colon without checking it, so rows without one
        // must be dropped here.
        if (uid < 0 || row.local.find(':') == std::string::npos) continue;
        row.uid = static_cast<uid_t>(uid);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string read(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uid_t> listenerOwners(std::string_view table, std::uint16_t port) {
    std::vector<uid_t> owners;
    for (const Row& row : parse(table)) {
        if (row.state != "0A") continue;  // listening
        const std::size_t colon = row.local.rfind(':');
        // For "0100007F:B878" the digits after the colon are B878, which is port 47224.
        if (std::strtoul(row.local.c_str() + colon + 1, nullptr, 16) != port) continue;
        owners.push_back(row.uid);
    }
    return owners;
}

std::optional<uid_t> connectionOwner(std::string_view table, std::string_view local, std::string_view remote) {
    for (const Row& row : parse(table))
        if (row.local == local && row.remote == remote) return row.uid;
    return std::nullopt;
}

std::string address(std::uint32_t networkOrderAddress, std::uint16_t port) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(networkOrderAddress), static_cast<unsigned>(port));
    return text;
}

std::optional<uid_t> peerOwner(int socket) {
    sockaddr_in peer{};
    sockaddr_in own{};
    socklen_t peerLength = sizeof peer;
    socklen_t ownLength = sizeof own;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 || peer.sin_family != AF_INET) return std::nullopt;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 || own.sin_family != AF_INET) return std::nullopt;
    // The peer's own socket: its local end is our remote one, and the other way round.
    return connectionOwner(read("/proc/net/tcp"), address(peer.sin_addr.s_addr, ntohs(peer.sin_port)),
                           address(own.sin_addr.s_addr, ntohs(own.sin_port)));
}

}  // namespace lumivane::SocketOwners

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// Who owns a TCP socket on this computer, read from the system's socket tables ("/proc/net/tcp" and
// "tcp6"): one row per socket, its local and remote address, its state and the uid of its owner.
// Addresses are kept as the tables write them ("0100007F:B878": the IPv4 address as the kernel's
// 32-bit value, then the port, both in upper-case hex).
//
// Thread contract: any thread; reading a table may block briefly on the file.
namespace SocketOwners {

struct Row {
    std::string local;
    std::string remote;
    std::string state;  // "0A" listening, "01" established, …
    uid_t uid = 0;
};

// The rows of a table's text; the title line and malformed lines are left out.
std::vector<Row> parse(std::string_view table);
// The text of a table; empty when it can't be read.
std::string read(const char* path);

// The owners of the sockets listening on the port, any local address.
std::vector<uid_t> listenerOwners(std::string_view table, std::uint16_t port);
// The owner of the socket whose local end is `local` and whose remote end is `remote`, both in the
// tables' form; none when no row matches.
std::optional<uid_t> connectionOwner(std::string_view table, std::string_view local, std::string_view remote);

// An IPv4 address and port ("127.0.0.1", 47920 → "0100007F:BB30" on this computer's byte order).
std::string address(std::uint32_t networkOrderAddress, std::uint16_t port);
// The owner of the process at the other end of an accepted IPv4 connection on this computer; none when
// the peer is not local or its row can't be found.
std::optional<uid_t> peerOwner(int socket);

}  // namespace SocketOwners
}  // namespace lumivane

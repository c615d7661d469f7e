// Who owns a socket, from the system's socket table, and the draft rule that rests on it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include "agents/MCPDraft.h"
#include "agents/MCPGate.h"
#include "agents/SocketOwners.h"
#include "model/Project.h"

namespace lumivane {
namespace {

// A table as the system writes it: our listener on 47920, an agent's connection to it from port 51000
// (both ends), and another user's connection from port 51002.
const char* kTable =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:BB30 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 101 1 0 100 0 0 10 0\n"
    "   1: 0100007F:C738 0100007F:BB30 01 00000000:00000000 00:00000000 00000000  1000        0 102 1 0 20 4 30 10 -1\n"
    "   2: 0100007F:BB30 0100007F:C738 01 00000000:00000000 00:00000000 00000000  1000        0 103 1 0 20 4 30 10 -1\n"
    "   3: 0100007F:C73A 0100007F:BB30 01 00000000:00000000 00:00000000 00000000  1001        0 104 1 0 20 4 30 10 -1\n"
    "   4: garbage\n";

TEST(SocketOwnersTest, OwnersOfListenersAndOfAConnectionsOtherEnd) {
    EXPECT_EQ(SocketOwners::listenerOwners(kTable, 47920), std::vector<uid_t>{1000});
    EXPECT_TRUE(SocketOwners::listenerOwners(kTable, 47921).empty());
    // The address goes in in network byte order, the port as a plain number: 51000 is C738.
    EXPECT_EQ(SocketOwners::address(htonl(0x7F000001), 51000), "0100007F:C738");
    const std::string server = "0100007F:BB30";
    // The client's end is looked up as the local address and the server's as the remote one. That
    // picks row 1, not row 2, which is the same connection seen from the server.
    EXPECT_EQ(SocketOwners::connectionOwner(kTable, "0100007F:C738", server), 1000u) << "own uid";
    EXPECT_EQ(SocketOwners::connectionOwner(kTable, "0100007F:C73A", server), 1001u) << "another uid";
    EXPECT_EQ(SocketOwners::connectionOwner(kTable, "0100007F:C73C", server), std::nullopt) << "no row";
    EXPECT_TRUE(SocketOwners::parse("").empty());
}

// The request has no Authorization header, so the draft token in the path is all it can be let in
// by. The host header matches the port given to setPort.
TEST(SocketOwnersTest, AnOpenDraftIsServedOnlyToItsOwnersPrograms) {
    MCPGate gate("key", 1000);
    gate.setPort(47920);
    auto draft = MCPDraft::open(Project{});
    HTTPRequest request;
    request.method = "POST";
    request.path = "/mcp?draft=" + draft->token();
    request.headers = {{"host", "127.0.0.1:47920"}, {"content-type", "application/json"}};
    request.body = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})";
    auto from = [](std::optional<uid_t> owner) { return MCPGate::PeerOwner([owner] { return owner; }); };

    EXPECT_FALSE(gate.judge(request, from(1000)).refusal) << "the owner's agent";
    // An owner that can't be found and a missing lookup are refused just like another user: not
    // knowing counts as no.
    for (const auto& peer : {from(1001), from(std::nullopt), MCPGate::PeerOwner{}}) {
        const auto verdict = gate.judge(request, peer);
        ASSERT_TRUE(verdict.refusal);
        EXPECT_EQ(verdict.refusal->status.substr(0, 3), "403");
        EXPECT_NE(verdict.refusal->body.find("only programs of the person using it"), std::string::npos);
    }
    // Once the draft is closed, the same request from the other user gets 401 instead of 403.
    draft->close();
    const auto closed = gate.judge(request, from(1001));
    ASSERT_TRUE(closed.refusal);
    EXPECT_EQ(closed.refusal->status.substr(0, 3), "401") << "a closed draft's token is no key, for anyone";
}

}  // namespace
}  // namespace lumivane

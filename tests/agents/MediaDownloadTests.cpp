/*
 * Runs MediaDownload against a local HTTPS server whose answers are scripted per path, then checks
 * the result, the folder on disk and the Sources.txt notes. A test fills server.answers, asks
 * through the fixture's get, and fetchNow spins the event loop until the asynchronous result
 * arrives. The fixture's options carry the server's certificate authority and a small size cap, so
 * limits are reached with tiny bodies. The later tests call the naming and folder helpers directly
 * and need no server.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include <fstream>
#include <regex>

#include "HttpsTestServer.h"
#include "agents/MediaDownload.h"
#include "platform/TempFolder.h"
#include "platform/files/AppPaths.h"
#include "support/EventLoop.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Answer = HttpsTestServer::Answer;

// Turns the asynchronous fetch into a plain return value: the callback stores its result in
// outcome while the event loop is spun for up to 60 s. On a timeout the expectation fails and a
// "no answer" error comes back, so a caller has a Result to look at either way.
Result<fs::path> fetchNow(MediaDownload::Request request, const MediaDownload::Options& options) {
    std::optional<Result<fs::path>> outcome;
    MediaDownload::fetch(std::move(request), options).then([&](Result<fs::path> r) { outcome = std::move(r); });
    EXPECT_TRUE(spinUntil([&] { return outcome.has_value(); }, 60000, 5)) << "the download never ended";
    return outcome ? *outcome : Result<fs::path>(makeError(ErrorKind::failed, "no answer"));
}

QByteArray bytesOf(const fs::path& path) { return QByteArray::fromStdString(contentsOf(path)); }

// Members are built in declaration order, and the order matters: server and folder take their
// paths from work, and the two byte arrays are made from files written into media.
struct Downloads : ::testing::Test {
    TempFolder work;
    TempFolder media;
    HttpsTestServer server{work.path()};
    fs::path folder = work / "Downloaded Music";
    QByteArray second = bytesOf(makeMediaFile(media, "second.wav", sineInput(8000, 1.0)));
    // Valid WAV data, but only half a second long. The refusal test expects it to get the "isn't
    // audio" sentence, while the one-second tone is accepted.
    QByteArray half = bytesOf(makeMediaFile(media, "half.wav", sineInput(8000, 0.5)));
    MediaDownload::Options options;

    Downloads() {
        options.extraAuthorities = server.authorities;
        // The cap is exactly the size of the one-second file, so second is the largest body that
        // passes and one more byte is too many. The refusal sentence still speaks of 200 MB,
        // because its wording doesn't follow this option.
        options.sizeCap = second.size();
        // Shorter than the 60 s fetchNow waits, so a stalled transfer can end with an error of its
        // own before the test gives up on it.
        options.idleLimit = std::chrono::seconds(20);
    }

    // The third request field stays empty, which is why the entries in Sources.txt read "Found on:
    // not given". Without a name the file is named after the link.
    Result<fs::path> get(const std::string& link, std::optional<std::string> name = std::nullopt,
                         std::optional<std::string> licence = std::nullopt) {
        return fetchNow({link, std::move(name), std::nullopt, std::move(licence), folder}, options);
    }

    // The type is what the server claims and need not match the body: "/song" sends WAV bytes as
    // audio/mpeg and is stored as .mp3.
    static Answer audio(QByteArray body, std::string type = "audio/mpeg") {
        return Answer{200, {{"Content-Type", type}}, std::move(body)};
    }
    static Answer redirect(const std::string& to) { return Answer{302, {{"Location", to}}, {}}; }
};

// Each refusal is compared with the whole sentence a person reads, except transport errors, whose
// endings come from the network layer and vary. All cases share one folder, so a file left by one
// would be reported at once.
TEST_F(Downloads, RefusalsGiveTheirSentenceAndLeaveNoFile) {
    const std::string https = "Use an https link to the audio file.";
    const std::string page =
        "That link is a web page, not an audio file. Find the direct link to the file (it usually ends in .mp3 or .wav).";
    const std::string tooBig = "That file is over 200 MB, too big for a music track.";
    const std::string notAudio = "That file isn't audio Lumivane can play. Find the direct link to an .mp3 or .wav.";
    const std::string transport = "Couldn't download it: ";

    // One byte over the cap, the smallest body that has to be refused for its size.
    QByteArray overCap = second + "x";
    // Most entries are wrong in one respect only. "/missing.mp3" has an audio type, so the 404
    // alone must refuse it; "/page" mixes case and adds a charset, so the type can't be compared
    // as a plain string; "/playlist.mp3" claims audio/mpeg, so only its content gives it away.
    // "/announced.mp3" declares 999999999 bytes but has a body of one.
    server.answers = {
        {"/missing.mp3", Answer{404, {{"Content-Type", "audio/mpeg"}}, "no"}},
        {"/page", audio("<html></html>", "Text/HTML; charset=utf-8")},
        {"/data", audio("{\"a\": 1}", "application/json")},
        {"/empty.mp3", audio({})},
        {"/big.wav", audio(overCap, "audio/wav")},
        {"/endless.mp3", Answer{200, {{"Content-Type", "audio/mpeg"}}, {}, true}},
        {"/announced.mp3", Answer{200, {{"Content-Type", "audio/mpeg"}, {"Content-Length", "999999999"}}, "x", false, true}},
        {"/to-http.mp3", redirect("http://127.0.0.1:9/tone.mp3")},
        {"/playlist.mp3", audio("#EXTM3U\n#EXTINF:10,\nfile:///etc/passwd\n")},
        {"/half.wav", audio(half, "audio/wav")},
        {"/hop/0", audio(second, "audio/wav")},
    };
    // Each hop points to the one below, so "/hop/6" needs six redirects to reach the audio at
    // "/hop/0". That is one more than the five the next test expects to be followed.
    for (int hop = 1; hop <= 6; ++hop) server.answers["/hop/" + std::to_string(hop)] = redirect(server.url("/hop/" + std::to_string(hop - 1)));

    const struct {
        std::string link;
        std::string refusal;  // a refusal ending in ": " is matched as the start of the sentence
    } cases[] = {
        {"http://127.0.0.1/tone.mp3", https},
        {"HTTPS://127.0.0.1/tone.mp3", https},
        {"ftp://127.0.0.1/tone.mp3", https},
        {"file:///etc/passwd", https},
        {server.url("/missing.mp3"), "The site answered 404; that link didn't give a file."},
        {server.url("/page"), page},
        {server.url("/data"), page},
        {server.url("/empty.mp3"), "The download was empty."},
        {server.url("/big.wav"), tooBig},
        {server.url("/endless.mp3"), tooBig},
        {server.url("/announced.mp3"), tooBig},
        {server.url("/to-http.mp3"), transport},
        {server.url("/hop/6"), transport},
        {server.url("/playlist.mp3"), notAudio},
        {server.url("/half.wav"), notAudio},
    };
    for (const auto& c : cases) {
        const auto outcome = get(c.link, "Refused");
        // Stops the test here, since the checks below read error(), which only a failed result
        // has.
        ASSERT_FALSE(outcome.ok()) << c.link;
        if (c.refusal.ends_with(": "))
            EXPECT_TRUE(outcome.error().message.starts_with(c.refusal)) << c.link << ": " << outcome.error().message;
        else
            EXPECT_EQ(outcome.error().message, c.refusal) << c.link;
        // The folder may not exist when nothing was ever stored. With an error code the iterator
        // then equals the end and the loop makes no pass, where the plain constructor would throw.
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(folder, none)) ADD_FAILURE() << c.link << " left " << entry.path();
    }
    // The bound is 16 MiB, far above the cap, because the server can push data into socket buffers
    // before it notices that the client has gone.
    EXPECT_LT(server.endlessSent, 16 << 20) << "the endless stream was cut off near the cap";
}

TEST_F(Downloads, StoresUnderFreeNamesAndNotesEachSource) {
    server.answers = {
        {"/song", audio(second)},
        {"/hop/0", audio(second, "audio/wav")},
    };
    // Five redirects from "/hop/5" down to "/hop/0", the longest chain that is followed.
    for (int hop = 1; hop <= 5; ++hop) server.answers["/hop/" + std::to_string(hop)] = redirect(server.url("/hop/" + std::to_string(hop - 1)));

    // The line break in the licence must not reach Sources.txt, where it would start a line of its
    // own. The carriage return and the line feed each become a space, hence the two spaces in "CC
    // BY  4.0" expected below.
    const auto first = get(server.url("/song"), "Name", "CC BY\r\n4.0");
    const auto again = get(server.url("/song"), "Name", "CC BY\r\n4.0");
    ASSERT_TRUE(first.ok()) << first.error().message;
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(*first, folder / "Name.mp3") << "a file of exactly the cap is taken";
    EXPECT_EQ(*again, folder / "Name 2.mp3");
    EXPECT_EQ(bytesOf(*first), second);
    EXPECT_EQ(bytesOf(*again), second);

    // No name is given, so the stem is the last part of the link asked for, "5", not the "0" where
    // the redirects end. The link has no extension, so .wav comes from the type audio/wav.
    const auto hopped = get(server.url("/hop/5"));
    ASSERT_TRUE(hopped.ok()) << "five redirects are followed: " << hopped.error().message;
    EXPECT_EQ(*hopped, folder / "5.wav") << "named after the link it was asked for";

    const std::string port = std::to_string(QUrl(QString::fromStdString(server.url("/"))).port());
    const std::string date = R"(  Downloaded: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\n)";
    const std::string entry = date + "  File: https://127\\.0\\.0\\.1:" + port + "/song\n  Found on: not given\n  Licence: CC BY  4\\.0\n\n";
    // regex_match has to cover the whole file, so this also proves the order of the entries and
    // that nothing stands between or after them. The last entry names "/hop/5", the link asked
    // for, rather than the redirect's target.
    const std::regex expected("Name\\.mp3\n" + entry + "Name 2\\.mp3\n" + entry + "5\\.wav\n" + date + "  File: .*/hop/5\n  Found on: not given\n  Licence: not given\n\n");
    const std::string sources = contentsOf(folder / "Sources.txt");
    EXPECT_TRUE(std::regex_match(sources, expected)) << sources;

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted first. A space sorts before a full
    // stop, which puts "Name 2.mp3" ahead of "Name.mp3".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"5.wav", "Name 2.mp3", "Name.mp3", "Sources.txt"})) << "no temporary file stays";
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(server.userAgents.empty());
    for (const auto& agent : server.userAgents) EXPECT_EQ(agent, "Lumivane");
}

// A "Sources.txt" that can't be opened for appending (here a link, which is never followed) is left as it
// was, and the download is kept all the same.
TEST_F(Downloads, SourcesThatCannotBeAppendedToIsLeftAsItWas) {
    fs::create_directories(folder);
    const fs::path elsewhere = work / "elsewhere.txt";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the download starts.
    std::ofstream(elsewhere) << "earlier notes\n";
    fs::create_symlink(elsewhere, folder / "Sources.txt");
    server.answers["/song"] = audio(second);
    const auto stored = get(server.url("/song"), "Name", "CC0");
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    EXPECT_EQ(bytesOf(*stored), second);
    EXPECT_TRUE(fs::is_symlink(folder / "Sources.txt")) << "not replaced by a file of its own";
    EXPECT_EQ(contentsOf(elsewhere), "earlier notes\n");
}

// The rows fix the order of sources: an audio extension in the link, then one in the suggested
// name, then the type, and mp3 when none of them helps. For "track.php" with "Song.FLAC" and
// audio/wav, php is passed over and the suggested name wins over the type, giving "flac" in lower
// case.
TEST(MediaDownload, ExtensionsFromTheLinkTheSuggestedNameOrTheType) {
    const struct {
        std::string link, suggested, type, extension;
    } cases[] = {
        {"https://x.org/a/Track.MP3", "", "audio/wav", "mp3"},
        {"https://x.org/a/track", "", "audio/x-wav", "wav"},
        {"https://x.org/a/track.php", "Song.FLAC", "audio/wav", "flac"},
        {"https://x.org/a/track", "Song.exe", "audio/x-aiff", "aiff"},
        {"https://x.org/a/track", "", "audio/mp4; codecs=mp4a", "m4a"},
        {"https://x.org/a/track", "", "application/octet-stream", "mp3"},
        {"https://x.org/a/track.aif?x=1", "", "", "aif"},
        {"https://x.org/", "", "", "mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaDownload::extensionFor(c.link, c.suggested, c.type), c.extension) << c.link << " " << c.suggested;
}

// Forbidden and control characters each become one space, and runs are kept: "a/b: c" gives "a b
// c". Leading dots and spaces then go, so "../../etc/passwd" ends as "etc passwd", and a name with
// nothing left becomes "Music". The limit is 80 characters, not bytes: 100 emoji of four bytes are
// cut to 80 whole ones.
TEST(MediaDownload, SafeFileNames) {
    const std::string emoji = "\U0001F3B5";  // one character as a person counts, four bytes
    std::string notes;
    for (int i = 0; i < 100; ++i) notes += emoji;
    std::string expectedNotes;
    for (int i = 0; i < 80; ++i) expectedNotes += emoji;
    const struct {
        std::string given, stem;
    } cases[] = {
        {"a/b: c", "a b  c"},
        {"/\\:?%*|\"<>", "Music"},
        {" \t\n ", "Music"},
        {"", "Music"},
        {"../../etc/passwd", "etc passwd"},
        {".hidden", "hidden"},
        {"line\none\x01two", "line one two"},
        {std::string(200, 'a'), std::string(80, 'a')},
        {notes, expectedNotes},
        {"Caf\u00E9 \u2014 Nocturne", "Caf\u00E9 \u2014 Nocturne"},
    };
    for (const auto& c : cases) EXPECT_EQ(MediaDownload::safeFileName(c.given), c.stem) << c.given;
}

// A saved project gets the folder next to its own file; without a project path it lies in the
// application's data folder.
TEST(MediaDownload, FolderBesideTheProjectElseInTheDataFolder) {
    EXPECT_EQ(MediaDownload::folder(fs::path("/films/cut.lumi")), fs::path("/films/Downloaded Music"));
    EXPECT_EQ(MediaDownload::folder(std::nullopt), AppPaths::applicationSupportFolder() / "Downloaded Music");
}

}  // namespace
}  // namespace lumivane

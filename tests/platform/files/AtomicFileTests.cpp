/*
 * Checks that a file is replaced as a whole or not at all: new bytes gather in a hidden temporary
 * file beside the target and take its place at commit. The tests use real files in a temporary
 * folder and often compare its whole listing, so that a stray temporary file fails them too. Some
 * change state that belongs to the whole process, namely the umask, the file size limit and the
 * write fault, and must put it back before other tests run.
 */
#include "platform/files/AtomicFile.h"

#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

using testsupport::contentsOf;
using testsupport::putFile;

// Gives the permission bits with the file type masked off. It follows symbolic links, and info
// starts zeroed so that a path that can't be read gives 0 rather than noise.
unsigned permissionsOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Caps the size of files this process may write, so that writes fail even for root.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, so no write can meet the low limit while
    // SIGXFSZ would still end the process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = ::signal(SIGXFSZ, SIG_IGN);  // fail with EFBIG instead of ending the process
        rlimit limited = saved_;
        // Only the soft limit changes. A process without privileges can't raise its hard limit
        // again, so lowering that would make the destructor's restore fail.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in the reverse order: the limit goes back up first, then the old handler returns.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, savedHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t savedHandler_{};
};

// Sets the process's umask for the scope of a test.
class UmaskScope {
public:
    // umask() sets the new mask and returns the old one, so a single call both applies and saves.
    // The mask is shared by all threads, so files that another thread creates meanwhile get it
    // too.
    explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved_); }

private:
    mode_t saved_;
};

TEST(AtomicFile, NewFilesHonourTheUmaskAndPrivateOnesStayPrivate) {
    TempFolder folder;
    struct Case {
        mode_t umask;
        FileAccess access;
        unsigned created;
    };
    // An ordinary new file gets 0666 less the umask: 0666 without 027 is 0640. An ownerOnly file
    // gets 0600 even when the umask is 0 and would hide nothing.
    for (const Case& c : {Case{022, FileAccess::usual, 0644}, Case{027, FileAccess::usual, 0640},
                          Case{002, FileAccess::usual, 0664}, Case{022, FileAccess::ownerOnly, 0600},
                          Case{0, FileAccess::ownerOnly, 0600}}) {
        UmaskScope scope(c.umask);
        const auto target = folder / "file";
        std::error_code ignored;
        // Each round must create the file afresh, since replacing it would keep the bits of the
        // round before. In the first round there is nothing to remove, which is not an error.
        fs::remove(target, ignored);
        ASSERT_TRUE(writeFileAtomically(target, "new", c.access));
        EXPECT_EQ(permissionsOf(target), c.created) << std::oct << c.umask;
    }
    // Replacing: an ordinary file keeps its bits, a private one is made private again.
    UmaskScope scope(022);
    const auto shared = folder / "shared", secret = folder / "secret";
    putFile(shared, "old");
    putFile(secret, "old");
    ::chmod(shared.c_str(), 0660);
    ::chmod(secret.c_str(), 0666);
    ASSERT_TRUE(writeFileAtomically(shared, "new"));
    ASSERT_TRUE(writeFileAtomically(secret, "key", FileAccess::ownerOnly));
    // The group write bit survives although a umask of 022 would have cleared it from a new file,
    // so the mode comes from the file being replaced. The private file drops from 0666 to 0600
    // instead of keeping its bits.
    EXPECT_EQ(permissionsOf(shared), 0660u);
    EXPECT_EQ(permissionsOf(secret), 0600u);
    EXPECT_EQ(contentsOf(secret), "key");
}

// A leftover is removed when its name is a dot, the target's name, six letters or digits and the
// suffix, and it is a regular file that nobody has locked and that has not been touched for a
// while. The files below each miss one of these or meet them all.
TEST(AtomicFile, AWriteRemovesWhatKilledWritesToItsTargetLeftBehindAndNothingElse) {
    TempFolder folder;
    const auto target = folder / "project.lumi";
    auto age = [&](const std::string& name, std::chrono::seconds seconds) {
        putFile(folder / name, "partial");
        // Set after the file is written, because writing moves its time to now.
        const auto when = fs::file_time_type::clock::now() - seconds;
        fs::last_write_time(folder / name, when);
    };
    using std::chrono::minutes;
    using std::chrono::seconds;
    age(".project.lumi.a1B2c3.lumivane-tmp", minutes(2));    // unlocked and untouched: removed
    age(".project.lumi.Zz9Yy8.lumivane-tmp", minutes(600));  // removed
    age(".project.lumi.q5R6s7.lumivane-tmp", seconds(5));    // its writer may not have locked it yet: kept
    age(".project.lumi.L0ck3d.lumivane-tmp", minutes(600));  // a live writer's, however old: kept
    age(".project.lumi.a1B2c3", minutes(600));               // a person's own hidden files: kept
    age(".project.lumi.backup", minutes(600));
    // Five characters stand where the removed names have six.
    age(".project.lumi.a1B2c.lumivane-tmp", minutes(600));   // not a name of ours
    age(".project.lumi.Zz9Yy8.lumivane", minutes(600));
    age(".project.lumi.a1B2c3.lumivane-tmp.mov", minutes(600));
    age(".other.lumi.a1B2c3.lumivane-tmp", minutes(600));    // another target's
    age("project.lumi.a1B2c3.lumivane-tmp", minutes(600));   // not hidden
    fs::create_directory(folder / ".project.lumi.d4E5f6.lumivane-tmp");  // a folder: never removed
    ::symlink("/nonexistent", (folder / ".project.lumi.g7H8i9.lumivane-tmp").c_str());
    // A writer elsewhere holds its file locked while it writes.
    const int live = ::open((folder / ".project.lumi.L0ck3d.lumivane-tmp").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(live, 0);
    // flock() locks belong to the open file, not to the process, so this lock also holds against a
    // second open of the same file made by the code under test. That lets one process play both
    // writers. LOCK_NB makes a lock that is already taken fail the test rather than hang it.
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);

    // In byte order, as the listing comes: dots before letters, capitals before small ones.
    // "project.lumi" is here because the write below creates it.
    const std::vector<std::string> left{".other.lumi.a1B2c3.lumivane-tmp",
                                        ".project.lumi.L0ck3d.lumivane-tmp",
                                        ".project.lumi.Zz9Yy8.lumivane",
                                        ".project.lumi.a1B2c.lumivane-tmp",
                                        ".project.lumi.a1B2c3",
                                        ".project.lumi.a1B2c3.lumivane-tmp.mov",
                                        ".project.lumi.backup",
                                        ".project.lumi.d4E5f6.lumivane-tmp",
                                        ".project.lumi.g7H8i9.lumivane-tmp",
                                        ".project.lumi.q5R6s7.lumivane-tmp",
                                        "project.lumi",
                                        "project.lumi.a1B2c3.lumivane-tmp"};
    ASSERT_TRUE(writeFileAtomically(target, "saved"));
    EXPECT_EQ(folder.entries(), left);

    // Asked without writing (as opening a document does), the same files go; the writer's once it is gone.
    age(".project.lumi.b2C3d4.lumivane-tmp", minutes(3));
    ::close(live);
    // Closing the descriptor released the lock, and the file's time is still hours old, so it now
    // counts as abandoned. The file of a few seconds' age stays as before.
    removeStaleTemporaryFiles(target);
    // The b2C3d4 file was made after this list, so only the formerly locked name has to come off
    // it.
    std::vector<std::string> afterwards = left;
    std::erase(afterwards, ".project.lumi.L0ck3d.lumivane-tmp");
    EXPECT_EQ(folder.entries(), afterwards);

    // What a writer that was killed in the middle really leaves is found by that name.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not run on into the rest of the test: its checks would report to a copy of
    // the test program that the parent never sees, and its destructors would delete the folder
    // that the parent still uses.
    if (child == 0) {
        auto writer = AtomicFileWriter::open(target);
        if (writer) (void)writer->write("half");
        ::_exit(writer ? 0 : 1);  // no destructor runs: the temporary file stays
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Zero means an ordinary exit with code 0. A child ended by a signal would give another value.
    ASSERT_EQ(status, 0);
    ASSERT_EQ(folder.entries().size(), afterwards.size() + 1);
    for (const std::string& name : folder.entries())
        if (std::find(afterwards.begin(), afterwards.end(), name) == afterwards.end()) {
            // The middle of the name differs from run to run, so the new file is found as the one
            // that was not there before. The child's lock ended with it; only the file's age still
            // protects it, hence the two minutes.
            EXPECT_TRUE(name.starts_with(".project.lumi.") && name.ends_with(".lumivane-tmp")) << name;
            fs::last_write_time(folder / name, fs::file_time_type::clock::now() - minutes(2));
        }
    removeStaleTemporaryFiles(target);
    EXPECT_EQ(folder.entries(), afterwards);
}

TEST(AtomicFile, AnInjectedFaultFailsTheCommitWithTheSystemsReason) {
    TempFolder folder;
    const auto target = folder / "project.lumi", other = folder / "other.lumi";
    putFile(target, "precious");
    // The hook is asked about the final path, not the temporary one, and answers with an errno
    // value, or 0 to let the write go on.
    setWriteFault([&](const fs::path& file) { return file == target ? ENOSPC : 0; });
    const Result<void> failed = writeFileAtomically(target, "new");
    const Result<void> written = writeFileAtomically(other, "new");
    // Cleared before the first ASSERT, which may leave the test early. The hook holds references
    // to this test's locals and would otherwise outlive them.
    setWriteFault({});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "Couldn't write \u201C" + target.string() + "\u201D: No space left on device.");
    EXPECT_TRUE(written);
    EXPECT_EQ(contentsOf(target), "precious");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"other.lumi", "project.lumi"}));
}

TEST(AtomicFile, WriteCreatesOrReplacesTheFileLeavingNothingElseBehind) {
    TempFolder folder;
    const auto target = folder / "project.lumi";

    // Fixes the umask so that the 0644 below doesn't depend on the shell that started the tests.
    UmaskScope scope(022);
    ASSERT_TRUE(writeFileAtomically(target, "first version"));
    EXPECT_EQ(contentsOf(target), "first version");
    EXPECT_EQ(permissionsOf(target), 0644u);

    ::chmod(target.c_str(), 0600);
    const std::string big(300 * 1024, 'x');  // bigger than any internal buffer
    ASSERT_TRUE(writeFileAtomically(target, big));
    EXPECT_EQ(contentsOf(target), big);
    EXPECT_EQ(permissionsOf(target), 0600u) << "replacing a file keeps its permissions";

    // Empty contents are a real write: the large file is replaced by one of zero bytes.
    ASSERT_TRUE(writeFileAtomically(target, ""));
    EXPECT_EQ(contentsOf(target), "");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"project.lumi"});
}

TEST(AtomicFile, FailedWriteLeavesTheTargetAndNoTemporaryFiles) {
    TempFolder folder;
    const auto target = folder / "project.lumi";
    putFile(target, "precious");

    // Declared outside the block so that the limit is lifted before any check runs; a failing
    // check may itself have to write to a report file.
    Result<void> result;
    {
        FileSizeLimit limit(1024);
        // 4096 bytes can't fit under a limit of 1024, so the write fails partway, with the
        // temporary file already made.
        result = writeFileAtomically(target, std::string(4096, 'y'));
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Couldn't write \u201C" + target.string() + "\u201D: File too large.");
    EXPECT_EQ(contentsOf(target), "precious");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"project.lumi"});
}

TEST(AtomicFile, TargetsThatCannotBeWrittenAreRefused) {
    TempFolder folder;
    putFile(folder / "plain", "not a folder");
    fs::create_directory(folder / "sub");
    putFile(folder / "sub" / "inside", "kept");

    // Each target fails for its own reason, and the checks below hold for all three.
    const struct {
        const char* what;
        fs::path target;
    } cases[] = {
        {"parent is a regular file", folder / "plain" / "x.json"},
        {"target is a folder", folder / "sub"},
        {"parent is missing", folder / "missing" / "x.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = writeFileAtomically(c.target, "data");
        ASSERT_FALSE(result);
        // The message names the path the caller asked for, not that of the temporary file.
        EXPECT_NE(result.error().message.find(c.target.string()), std::string::npos) << result.error().message;
    }
    // The missing parent was not created on the way, and the folder used as a target still stands.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"plain", "sub"}));
    EXPECT_EQ(contentsOf(folder / "plain"), "not a folder");
    EXPECT_EQ(contentsOf(folder / "sub" / "inside"), "kept");
}

TEST(AtomicFileWriter, SeekAndWritePatchTheFileBeforeCommit) {
    TempFolder folder;
    const auto target = folder / "movie.bin";
    putFile(target, "old");

    auto writer = AtomicFileWriter::open(target);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->write("????"));  // a header patched in at the end
    ASSERT_TRUE(writer->write(" body"));
    // Four bytes and five bytes put the position at 9. It follows seeks too: after going back to 0
    // and writing "HEAD" it is 4, though the file is still nine bytes long.
    EXPECT_EQ(writer->tell(), 9u);
    ASSERT_TRUE(writer->seek(0));
    ASSERT_TRUE(writer->write("HEAD"));
    EXPECT_EQ(writer->tell(), 4u);
    // Three bytes past the end at 9. The gap at 9 to 11 reads as zeros and "!" lands at 12, which
    // makes 13 bytes.
    ASSERT_TRUE(writer->seek(12));
    ASSERT_TRUE(writer->write("!"));
    EXPECT_EQ(contentsOf(target), "old") << "nothing reaches the target before commit";

    ASSERT_TRUE(writer->commit());
    // The length is given because the text holds zero bytes, at the first of which a plain literal
    // would stop.
    EXPECT_EQ(contentsOf(target), std::string("HEAD body\0\0\0!", 13));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"movie.bin"});
    EXPECT_FALSE(writer->write("more")) << "a committed writer is finished";
    EXPECT_FALSE(writer->commit());
}

TEST(AtomicFileWriter, DiscardDestructionAndMovesLeaveTheTargetAlone) {
    TempFolder folder;
    const auto target = folder / "prefs.json";
    putFile(target, "original");

    {
        auto writer = AtomicFileWriter::open(target);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->write("replacement"));
        writer->discard();
        // Committing after a discard reports failure rather than quietly doing nothing, so a
        // caller can't take it for a save.
        EXPECT_FALSE(writer->commit());
    }
    {
        auto writer = AtomicFileWriter::open(target);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->write("abandoned"));
    }  // destroyed without commit
    EXPECT_EQ(contentsOf(target), "original");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"prefs.json"});

    auto first = AtomicFileWriter::open(target);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->write("moved"));
    // The unfinished file goes along with the move: the bytes written through first are what
    // second commits.
    AtomicFileWriter second = std::move(*first);
    EXPECT_FALSE(first->commit()) << "a moved-from writer owns nothing";
    ASSERT_TRUE(second.commit());
    EXPECT_EQ(contentsOf(target), "moved");
}

TEST(AtomicFileWriter, TheFirstFailureIsKeptAndFailsTheCommit) {
    TempFolder folder;
    const auto target = folder / "out.bin";
    putFile(target, "original");

    auto writer = AtomicFileWriter::open(target);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->write("partial"));
    // The largest 64-bit value doesn't fit the signed offset that the system seeks with, so this
    // fails without needing a broken disk.
    auto badSeek = writer->seek(~std::uint64_t{0});
    ASSERT_FALSE(badSeek);
    EXPECT_FALSE(writer->write("later")) << "writes after a failure do nothing";
    auto committed = writer->commit();
    ASSERT_FALSE(committed);
    // The commit repeats the seek's error, not one from the later write. A caller may therefore
    // skip checking each step and look only at the commit, and still learn the first cause.
    EXPECT_EQ(committed.error().message, badSeek.error().message);
    EXPECT_EQ(contentsOf(target), "original");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.bin"});
}

TEST(AtomicFile, MoveIntoPlaceRenamesAFinishedFile) {
    TempFolder folder;
    const auto target = folder / "render.mp4";
    const auto made = folder / ".render.partial";
    putFile(target, "old render");
    putFile(made, "new render");

    ASSERT_TRUE(moveIntoPlace(made, target));
    EXPECT_EQ(contentsOf(target), "new render");
    EXPECT_FALSE(fs::exists(made));

    auto missing = moveIntoPlace(folder / "nothing", target);
    ASSERT_FALSE(missing);
    // A missing source has its own error kind, and the message names the source, not the target.
    // The target keeps what the earlier move put there.
    EXPECT_EQ(missing.error().kind, ErrorKind::notFound);
    EXPECT_NE(missing.error().message.find((folder / "nothing").string()), std::string::npos);
    EXPECT_EQ(contentsOf(target), "new render");
}

TEST(AtomicFile, MoveIntoPlaceWithoutReplacingKeepsAFileThatIsThere) {
    TempFolder folder;
    const auto target = folder / "Cut.mp4";
    const auto made = folder / ".Cut.mp4.partial";
    putFile(made, "new render");
    ASSERT_TRUE(moveIntoPlace(made, target, false)) << "a free name is taken";
    EXPECT_EQ(contentsOf(target), "new render");

    putFile(made, "another render");
    // The target now exists, so the same call that succeeded above must fail and leave both files
    // as they were.
    const auto refused = moveIntoPlace(made, target, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(contentsOf(target), "new render");
    EXPECT_EQ(contentsOf(made), "another render") << "the finished file is left for the caller";
}

TEST(AtomicFile, ReadWholeFileIsBoundedAndOnlyReadsRegularFiles) {
    TempFolder folder;
    // 6 + 1 + 4 = 11 bytes. The zero in the middle shows that reading doesn't stop at it, and it
    // is why the length is passed.
    const std::string bytes = std::string("binary\0data", 11);
    putFile(folder / "ten", bytes);

    auto exact = readWholeFile(folder / "ten", bytes.size());
    ASSERT_TRUE(exact);
    EXPECT_EQ(*exact, bytes);

    // The limit is inclusive: 11 bytes pass with a limit of 11 and are refused with 10. The file
    // is refused whole, not cut short.
    auto over = readWholeFile(folder / "ten", bytes.size() - 1);
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().message.find("larger than the limit"), std::string::npos) << over.error().message;

    auto missing = readWholeFile(folder / "absent", 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::notFound);

    // A pipe with no writer must be refused, not waited on.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
    // Opening a pipe for reading normally blocks until a writer comes, so a mistake here would
    // show as a hang. "." is the folder itself.
    for (const char* name : {"pipe", "."}) {
        SCOPED_TRACE(name);
        const auto path = folder / name;
        // A limit of one mebibyte, so that size can't be the reason for the refusal.
        auto refused = readWholeFile(path, 1 << 20);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, ErrorKind::badInput);
        EXPECT_NE(refused.error().message.find(path.string()), std::string::npos) << refused.error().message;
    }
}

}  // namespace
}  // namespace lumivane

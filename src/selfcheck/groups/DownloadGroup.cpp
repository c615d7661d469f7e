/*
 * Fetches a sound file, a web page and a plain http link one after another through the downloader,
 * then judges what came back and what lies in the download folder. Each fetch is asynchronous but
 * is waited for here, so the caller simply gets a path or none. The folder has to be cleared and
 * the page written before measuring, because the checks read the folder's notes and entry names.
 * Notes and names are read after the third fetch, so they show what all three left behind.
 */
#include "selfcheck/groups/DownloadGroup.h"

#include <QUrl>

#include "agents/MediaDownload.h"
#include "platform/files/AtomicFile.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/CheckFunctions.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// Handed to the downloader and later searched for word for word in the notes, so both uses must
// share this one text.
constexpr const char* licence = "CC0, no attribution";

fs::path downloadFolder(const fs::path& outDir) { return outDir / "download-test"; }
fs::path pageFile(const fs::path& outDir) { return outDir / "page.html"; }

std::string fileLink(const fs::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string())).toString().toStdString();
}

// The stored file, or none when the downloader refused (its sentence is not looked at).
std::optional<fs::path> download(MediaDownload::Request request, bool allowFileLinks,
                                 std::chrono::milliseconds limit) {
    MediaDownload::Options options;
    options.allowFileLinks = allowFileLinks;
    // The outcome has two layers: the optional is empty when the wait ended without a result, and
    // the Result inside may hold a refusal. Both become none, and the double star below unwraps
    // the two in turn.
    const std::optional<Result<fs::path>> outcome = awaitCompletion<Result<fs::path>>(
        [&](std::function<void(Result<fs::path>)> done) {
            MediaDownload::fetch(std::move(request), options).then(std::move(done));
        },
        limit);
    if (!outcome || !*outcome) return std::nullopt;
    return **outcome;
}

// The attribution notes, "" when they can't be read.
std::string notesOf(const fs::path& file) {
    Result<std::string> text = readWholeFile(file, 1 << 20);
    return text ? std::move(*text) : std::string();
}

std::vector<std::string> entryNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error code forms don't throw: a missing folder gives an empty list, and an error midway
    // ends the loop with the names read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

}  // namespace

std::optional<fs::path> downloadSource(const SharedList<MediaAsset>& imported) {
    std::optional<MediaAsset> source = firstAudioAsset(imported);
    if (!source) source = firstVideoWithSound(imported);
    if (!source) return std::nullopt;
    return fs::path(source->playablePath.value_or(source->path));
}

DownloadChecks measureDownload(const fs::path& source, const fs::path& outDir, std::chrono::milliseconds limit) {
    DownloadChecks c;
    const fs::path folder = downloadFolder(outDir);
    // The title's colon and slash each turn into a space in the stored name. The colon already has
    // a space after it, hence the two spaces in "Test  Track One".
    const std::optional<fs::path> kept =
        download({fileLink(source), "Test: Track/One", downloadSamplePage, licence, folder}, true, limit);
    // File links are allowed here, so the link's scheme can't be the reason for the refusal and
    // the content has to be.
    c.refusedPage = !download({fileLink(pageFile(outDir)), {}, {}, {}, folder}, true, limit);
    c.refusedHTTP = !download({downloadPlainLink, {}, {}, {}, folder}, false, limit);

    c.kept = isDownloadedSampleFile(kept).value_or(false);
    const std::string notes = notesOf(folder / "Sources.txt");
    c.notes = notes.find(licence) != std::string::npos && notes.find(downloadSamplePage) != std::string::npos;
    // Counted after the refused page, so a file stored under the page's own name would show up
    // here.
    c.leftovers = stringsWithPrefix(entryNames(folder), "page").size();
    return c;
}

bool downloadPasses(const DownloadChecks& c) {
    return c.kept && c.notes && c.refusedPage && c.refusedHTTP && c.leftovers == 0;
}

std::string downloadLine(const DownloadChecks& c) {
    return "DOWNLOAD " + ReportText::verdict(downloadPasses(c)) + " " +
           ReportText::checks({{"kept", c.kept},
                               {"notes", c.notes},
                               {"refusedPage", c.refusedPage},
                               {"refusedHTTP", c.refusedHTTP}}) +
           " leftovers=" + ReportText::of(c.leftovers);
}

void runDownloadGroup(SelfTestRun& run) {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing and ending the run.
    fs::remove_all(downloadFolder(run.outDir()), ignored);
    const std::optional<fs::path> source = downloadSource(run.project.assets);
    (void)writeFileAtomically(pageFile(run.outDir()), "<html>not audio</html>");
    if (!source) {
        run.report("DOWNLOAD FAIL no audio to test with", false);
        return;
    }
    const DownloadChecks checks = measureDownload(*source, run.outDir(), run.limits().importLimit);
    run.report(downloadLine(checks), downloadPasses(checks));
}

}  // namespace lumivane

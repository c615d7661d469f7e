// The assistant used for a while, as a person would: the program's window (offscreen) over a library of
// ten short clips, imported and analysed, then 50 rounds in a row, each a first cut of the emptied
// timeline and one Local request on the cut (a title, captions, a zoom, a ramp, cutting pauses, two of
// them together, or a recipe from the model on this computer), every show played, then 4 s of the
// result played. Resident memory once the library
// has settled (start), at its highest, at the end, and what the last 20 rounds added.
// Target: it levels off at no more than 600 MB.
#include <QApplication>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "analysis/AnalysisWarmer.h"
#include "app/LumivaneApp.h"
#include "app/MainWindow.h"
#include "assistant/MagicState.h"
#include "assistant/local/LocalRequest.h"
#include "assistant/session/MagicAgent.h"
#include "assistant/show/MagicShow.h"
#include "assistant/show/MagicThinking.h"
#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"
#include "support/ProcessStatus.h"
#include "support/Settle.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

using benchsupport::ProcessStatus;
using benchsupport::runEventsFor;

// The model on this computer, as an OpenAI-compatible server on loopback served by the main loop: the
// list of models, and a recipe for every chat completion (a warm look when the request says "warmer",
// else 20 seconds at a fast pace).
class ModelServer {
public:
    ModelServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        });
    }
    QString address() const { return QString("http://127.0.0.1:%1/v1").arg(server_.serverPort()); }

private:
    void read(QTcpSocket* socket) {
        QByteArray& data = pending_[socket];
        data += socket->readAll();
        const auto headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const QByteArray header = data.left(headerEnd).toLower();
        const auto at = header.indexOf("content-length:");
        const auto length = at < 0 ? 0 : header.mid(at + 15, header.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (data.size() < headerEnd + 4 + length) return;
        const bool models = header.startsWith("get ") && header.contains("/models");
        const bool warmer = data.mid(headerEnd + 4).contains("warmer");
        pending_.erase(socket);
        nlohmann::json recipe{{"seconds", warmer ? 0 : 20}, {"pace", warmer ? "unchanged" : "fast"},
                              {"look", warmer ? "Warm film" : "unchanged"},
                              {"music", "unchanged"}, {"frame", "unchanged"}, {"cannotDo", ""}, {"mediaAction", "unchanged"}};
        const std::string body =
            models ? R"({"object":"list","data":[{"id":"soak-model","object":"model"}]})"
                   : nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", recipe.dump()}}}}}}}.dump();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(static_cast<qsizetype>(body.size())) + "\r\n\r\n" + QByteArray::fromStdString(body));
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

// Ten clips of 8 s at 640 × 360 with sound: three speak a sentence (made with flite), the others hum a
// tone. Empty when a file couldn't be made.
std::vector<fs::path> library(const fs::path& folder) {
    const char* sentences[] = {
        "We drove to the lake early in the morning. The water was still, and the light was soft and gold.",
        "Look at the kids running down to the beach. They are so happy today, and nobody wants to go home.",
        "At the end of the day we watched the sun go down behind the hills, and then we drove back home."};
    std::vector<fs::path> files;
    for (int i = 0; i < 10; ++i) {
        const std::string picture = "testsrc2=size=640x360:rate=30:duration=8";
        std::vector<std::string> arguments{"-f", "lavfi", "-i", picture};
        const fs::path speech = folder / ("speech" + std::to_string(i) + ".wav");
        if (i < 3) {
            QProcess flite;
            flite.start("flite", {"-t", sentences[i], "-o", QString::fromStdString(speech.string())});
            if (!flite.waitForFinished(60'000) || flite.exitCode() != 0) return {};
            arguments.insert(arguments.end(), {"-i", speech.string(), "-af", "apad", "-t", "8"});
        } else {
            arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(220 + 40 * i) + ":duration=8"});
        }
        arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                           "-shortest"});
        const std::string& made = benchsupport::benchMedia("soak" + std::to_string(i) + ".mp4", arguments);
        if (made.empty()) return {};
        const fs::path file = folder / ("Take " + std::to_string(i + 1) + ".mp4");
        std::error_code ec;
        fs::copy_file(made, file, fs::copy_options::overwrite_existing, ec);
        if (ec) return {};
        files.push_back(file);
    }
    return files;
}

// Whether the assistant has nothing under way: no run, show or thinking overlay.
bool assistantIdle() {
    return !MagicState::shared().busy() && !MagicShow::current() && !MagicThinking::current() &&
           LocalRequests::shared().running() == 0;
}

// Runs events until `done` holds, or `limit` seconds have passed; whether it held.
template <class Done>
bool runEventsUntil(Done done, double limit) {
    const double deadline = HostClock::steadyNow() + limit;
    while (!done()) {
        if (HostClock::steadyNow() > deadline) return false;
        runEventsFor(0.02);
    }
    return true;
}

// Sends a request as the Local tab does (an empty one asks for the first cut) and waits until what it
// started is over: it starts within 3 s (a request that starts nothing ends there) and ends within
// 5 minutes, the assistant then idle for half a second.
bool sendAndWait(const QString& request, EditorModel& editor) {
    startLocalRequest(request, editor);
    runEventsUntil([] { return !assistantIdle(); }, 3);
    for (;;) {
        if (!runEventsUntil(assistantIdle, 300)) return false;
        runEventsFor(0.5);
        if (assistantIdle()) return true;
    }
}

void BM_AssistantSoak(benchmark::State& state) {
    const char* asked = std::getenv("LUMIVANE_SOAK_ROUNDS");  // fewer rounds for a quick look
    const int rounds = asked ? std::max(1, std::atoi(asked)) : 50;
    const std::vector<QString> requests{
        "add a title that says Our summer at the lake", "add captions", "zoom in", "add a slow-mo moment",
        "cut the dead air", "zoom in and add a title that says Bye", "make it feel warmer", "make it 20 seconds and faster"};
    for (auto _ : state) {
        benchsupport::BenchFolder media("lumivane-soak-media");
        const std::vector<fs::path> files = library(media.path());
        if (files.size() != 10) {
            state.SkipWithError("the library couldn't be made");
            return;
        }
        ModelServer model;
        AppHooks hooks = programHooks();
        hooks.startUpdates = [] {};
        hooks.startToolServer = [](int) {};  // no listener on the program's port
        auto app = std::make_unique<LumivaneApp>(std::function<bool()>{}, hooks, QStringList{"lumivane"});
        EditorModel& editor = *app->editor();
        editor.preferences().set("localModelURL", model.address().toStdString());
        editor.preferences().set("localModelName", "soak-model");
        QWidget* window = app->window();
        window->resize(1480, 940);
        window->show();
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowExposed(window)) {
            state.SkipWithError("the window wasn't shown");
            return;
        }
        // An alert would wait for a person: each is answered as it shows, and counted.
        int alerts = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&alerts] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++alerts;
                modal->close();
            }
        });
        answer.start(200);

        bool imported = false;
        editor.importURLs(files, false, [&imported](std::vector<MediaAsset>) { imported = true; });
        if (!runEventsUntil([&] { return imported && editor.importCount() == 0; }, 300)) {
            state.SkipWithError("the import didn't end");
            return;
        }
        runEventsUntil([] { return !AnalysisWarmer::shared().working() && AnalysisWarmer::shared().pending().empty(); }, 600);
        benchsupport::settle(300);
        ProcessStatus::resetPeak();
        const double start = ProcessStatus::read().residentMB;

        std::vector<double> resident;
        std::string trace;
        int failed = 0;
        int cuts = 0, edits = 0;
        qsizetype widgetsAfterFirst = 0;
        for (int round = 0; round < rounds; ++round) {
            editor.commitRemoveAllClips();
            if (!sendAndWait(QString(), editor)) ++failed;
            cuts += !editor.project().clips.empty();
            const Project cut = editor.project();
            editor.seek(1.5);  // the zoom asks for the clip under the playhead
            if (!sendAndWait(requests[static_cast<std::size_t>(round) % requests.size()], editor)) ++failed;
            edits += editor.project() != cut;
            // The result played for a while: the viewer draws its frames, titles and captions.
            editor.seek(0);
            editor.play();
            runEventsFor(4);
            editor.pause();
            const auto& note = MagicAgent::shared().note();
            std::fprintf(stderr, "round %d: %zu clips cut; \"%s\" %s; %.0f MB\n", round + 1, cut.clips.size(),
                         requests[static_cast<std::size_t>(round) % requests.size()].toUtf8().constData(),
                         editor.project() != cut ? "changed it" : ("left it: " + (note ? note->text : QString())).toUtf8().constData(),
                         ProcessStatus::read().residentMB);
            resident.push_back(ProcessStatus::read().residentMB);
            if (round == 0) widgetsAfterFirst = QApplication::allWidgets().size();
            if ((round + 1) % 10 == 0) trace += (trace.empty() ? "" : " ") + std::to_string(static_cast<int>(resident.back()));
        }
        benchsupport::settle(120);
        const ProcessStatus end = ProcessStatus::read();
        state.counters["rss_start_mb"] = start;
        state.counters["rss_peak_mb"] = end.peakResidentMB;
        state.counters["rss_end_mb"] = end.residentMB;
        const std::size_t from = resident.size() > 20 ? resident.size() - 21 : 0;
        state.counters["last20_growth_mb"] = resident.back() - resident[from];
        state.counters["undo_steps"] = static_cast<double>(editor.history().undoStack().size());
        state.counters["alerts"] = alerts;
        // Views or overlays left behind by a run would add up here.
        state.counters["widgets_added"] = static_cast<double>(QApplication::allWidgets().size() - widgetsAfterFirst);
        state.counters["threads"] = end.threads;
        state.counters["cuts"] = cuts;
        state.counters["edits"] = edits;
        state.counters["stalled"] = failed;
        state.SetLabel("rss every 10 rounds: " + trace);
        if (failed > 0) state.SkipWithError("a run didn't end within 5 minutes");
        answer.stop();
        window->close();
        app.reset();
    }
}
// One run of it even when the other benchmarks are repeated: it takes about 20 minutes.
BENCHMARK(BM_AssistantSoak)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);

}  // namespace
}  // namespace lumivane

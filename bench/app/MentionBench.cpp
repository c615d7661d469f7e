// The "@" completion as the person types on a large project: building the rows, one keystroke in a long
// request (restyle, query report, rows and list), and the first paint of a list of 2,000 rows.
//
// Targets: BM_MentionOptions under 1 ms for the empty query and under 3 ms for "clip:" with every label;
// BM_MentionFieldKeystroke under 4 ms per key; BM_MentionListPaint under 8 ms.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/magic/MentionList.h"
#include "app/magic/PromptBox.h"
#include "assistant/MentionOptions.h"
#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

// sampleProject(2000) with 500 library items and 50 markers.
Project mentionProject() {
    Project p = benchsupport::sampleProject(2000);
    for (int i = 0; i < 300; ++i) {
        MediaAsset a;
        a.id = Uuid::random();
        a.name = "IMG_" + std::to_string(1000 + i);
        a.kind = i % 3 == 0 ? MediaKind::image : MediaKind::video;
        a.endSecond = a.kind == MediaKind::image ? 0 : 12.5;
        p.assets.push_back(std::move(a));
    }
    p.markers.emplace();
    for (int i = 0; i < 50; ++i)
        p.markers->push_back(Marker{Uuid::random(), i * 2.0, i % 2 ? "Beat " + std::to_string(i) : "",
                                    static_cast<MarkerTint>(i % 6)});
    return p;
}

void BM_MentionOptions(benchmark::State& state) {
    const Project project = mentionProject();
    const UuidSet selection{project.clips[0].id, project.clips[1].id};
    const QString query = state.range(0) == 0 ? QString() : QStringLiteral("clip:");
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto options = mentionOptions(query, project, selection, 65.3);
        rows = options.size();
        benchmark::DoNotOptimize(options.data());
    }
    state.SetLabel((query.isEmpty() ? "empty query, " : "clip:, ") + std::to_string(rows) + " rows");
}
BENCHMARK(BM_MentionOptions)->Arg(0)->Arg(1)->ArgName("clip")->Unit(benchmark::kMicrosecond);

// An editor on the project, quiet (no launch routine, its own preferences).
struct Editor {
    benchsupport::BenchFolder home{"lumivane-mention-bench"};
    Preferences prefs{home.path() / "prefs.json"};
    std::unique_ptr<EditorModel> model;

    Editor() {
        EditorSetup setup;
        setup.preferences = &prefs;
        setup.arguments = std::vector<std::string>{"lumivane"};
        model = std::make_unique<EditorModel>(std::move(setup));
        model->load(mentionProject(), std::nullopt, false);
    }
};

// A request of 1,000 characters with ten mentions and a time, ending in an open "@clip:" query; each
// key is typed into the shown box and the event loop turns once, so that the query report reaches the
// box and the list shows its rows. Keys alternate between a letter and Backspace.
void BM_MentionFieldKeystroke(benchmark::State& state) {
    Editor editor;
    const Project& project = editor.model->project();
    QString text;
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("then trim @") + QString::fromStdString(project.assets[static_cast<std::size_t>(i)].name) +
                QStringLiteral(" at 0:0") + QString::number(i) + QStringLiteral(" and keep the rest of the take long ");
    while (text.size() < 994) text += QLatin1Char(' ');
    text = text.left(994) + QStringLiteral("@clip:");
    QWidget panel;
    auto* box = new PromptBox(*editor.model, text, QStringLiteral("Describe an edit"), &panel);
    box->setGeometry(14, 14, 352, 300);
    panel.resize(380, 330);
    panel.show();
    QApplication::setActiveWindow(&panel);
    QCoreApplication::processEvents();
    MentionField* field = box->field();
    field->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    bool letter = true;
    for (auto _ : state) {
        QTest::keyClick(field, letter ? Qt::Key_C : Qt::Key_Backspace);
        QCoreApplication::processEvents();
        letter = !letter;
    }
    if (!box->query() || !box->query()->startsWith(QLatin1String("clip:")))
        state.SkipWithError("the query at the caret was not reported");
    state.SetLabel(std::to_string(box->list()->options().size()) + " rows shown");
}
BENCHMARK(BM_MentionFieldKeystroke)->Unit(benchmark::kMillisecond);

// A new list handed 2,000 rows and drawn once, as when "@clip:" opens on a long timeline.
void BM_MentionListPaint(benchmark::State& state) {
    std::vector<MentionOption> options;
    for (int i = 0; i < 2000; ++i)
        options.push_back({QString::number(i), QStringLiteral("clip:Shot ") + QString::number(i),
                           QStringLiteral("V1  \u00b7  1:05.3  \u00b7  Video"), i % 7 != 0, false,
                           i % 5 == 0 ? std::optional<std::uint32_t>(0xF2B33D) : std::nullopt});
    QImage image(352, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        MentionList list;
        list.resize(352, list.height());
        list.setRows(options, 1);
        list.resize(352, list.height());
        image.fill(Qt::transparent);
        list.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_MentionListPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

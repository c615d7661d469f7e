// Markers by id, Add Marker and Clear All Markers.
#include "editor/CommandCases.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"

namespace lumivane::testsupport {
namespace {

using MarkerEditTest = EditorTest;

// Each call draws a new random id, so a test that needs two markers with one id copies a marker
// instead, as the twin further down does.
Marker markerAt(double time, const std::string& name) {
    Marker m;
    m.id = Uuid::random();
    m.time = time;
    m.name = name;
    return m;
}

// Two markers stored out of time order: "Marker 1" at 4 s, then "Marker 2" at 2 s.
struct MarkedProject {
    Project project = projectWithClip(10);
    Marker late = markerAt(4, "Marker 1");
    Marker early = markerAt(2, "Marker 2");

    // The members above are initialised before this body runs, so the list holds copies of both
    // with the same ids, and a test can find a marker by m.late.id or m.early.id. In the list,
    // front() is late and back() is early.
    MarkedProject() { project.markers = SharedList<Marker>{late, early}; }
};

// A case gives its name, a preparation, the command, the number of history steps the command
// should add and a check; empty braces leave out the preparation or the check. Some lambdas hold m
// by reference, so it has to outlive the run at the end.
TEST_F(MarkerEditTest, Commands) {
    MarkedProject m;
    const std::vector<CommandCase> cases = {
        {"add a marker at the frame-rounded playhead", [](EditorModel& e) { e.playhead = 6.01; },
         [](EditorModel& e) { e.addMarker(); }, 1,
         [](EditorModel& e) {
             // Two markers are there already, so the new one goes to the end as number 3. At 30
             // frames a second, for example, 6.01 s is frame 180.3, which rounds to 180, or
             // exactly 6 s.
             ASSERT_EQ(e.project().markers->size(), 3u);
             const Marker& added = e.project().markers->back();
             EXPECT_EQ(added.name, "Marker 3");
             EXPECT_EQ(added.tint, MarkerTint::yellow);
             EXPECT_EQ(added.time, 6);
             EXPECT_FALSE(e.editingMarker());
         }},
        {"add a marker on a marker's frame opens that marker", [](EditorModel& e) { e.playhead = 2.01; },
         [](EditorModel& e) { e.addMarker(); }, 0,
         [&](EditorModel& e) { EXPECT_EQ(e.editingMarker(), m.early.id); }},
        {"add the first marker",
         [](EditorModel& e) { e.load(projectWithClip(10), std::nullopt, false); },
         [](EditorModel& e) { e.addMarker(); }, 1,
         [](EditorModel& e) {
             // An assertion, because the next two lines read through the optional list and must
             // not run while it is absent.
             ASSERT_TRUE(e.project().markers);
             EXPECT_EQ(e.project().markers->front().name, "Marker 1");
             EXPECT_EQ(e.project().markers->front().time, 0);
         }},
        {"clear all markers", [&](EditorModel& e) { e.setEditingMarker(m.late.id); },
         [](EditorModel& e) { e.clearAllMarkers(); }, 1,
         [](EditorModel& e) {
             // Clearing leaves the list absent rather than present and empty, and closes the
             // panel, whose marker no longer exists.
             EXPECT_FALSE(e.project().markers);
             EXPECT_FALSE(e.editingMarker());
         }},
        {"clear all markers without markers",
         [](EditorModel& e) {
             Project empty = projectWithClip(10);
             // A list that is present but empty is a state of its own. Clearing it removes no
             // marker, so no step is expected.
             empty.markers = SharedList<Marker>{};
             e.load(empty, std::nullopt, false);
         },
         [](EditorModel& e) { e.clearAllMarkers(); }, 0, {}},
        {"delete a marker whose panel is open", [&](EditorModel& e) { e.setEditingMarker(m.late.id); },
         [&](EditorModel& e) { e.deleteMarker(m.late.id); }, 1,
         [&](EditorModel& e) {
             EXPECT_FALSE(e.editingMarker());
             ASSERT_EQ(e.project().markers->size(), 1u);
             EXPECT_EQ(e.project().markers->front(), m.early);
         }},
        {"delete another marker leaves the panel open", [&](EditorModel& e) { e.setEditingMarker(m.late.id); },
         [&](EditorModel& e) { e.deleteMarker(m.early.id); }, 1,
         [&](EditorModel& e) { EXPECT_EQ(e.editingMarker(), m.late.id); }},
        {"delete the last marker leaves no list",
         [&](EditorModel& e) { e.commit([&](Project& p) { EditorModel::removeMarker(p, m.early.id); }); e.clearHistory(); },
         [&](EditorModel& e) { e.deleteMarker(m.late.id); }, 1,
         [](EditorModel& e) { EXPECT_FALSE(e.project().markers.has_value()); }},
        {"delete a marker that is gone", {}, [](EditorModel& e) { e.deleteMarker(Uuid::random()); }, 0, {}},
        {"rename a marker that is gone", {},
         [](EditorModel& e) {
             // An unknown id is tried through both ways of editing, a commit and a live edit.
             // Neither changes the project, so neither may leave a step behind.
             e.commit([](Project& p) { EditorModel::renameMarkerIn(p, Uuid::random(), "x"); });
             e.liveEdit(true, [](Project& p) {
                 EditorModel::updateMarker(p, Uuid::random(), [](Marker& k) { k.time = 9; });
             });
         },
         0, {}},
        {"typing a name letter by letter is one step", {},
         [&](EditorModel& e) {
             std::string name;
             // Five live edits, "I", "In", "Int", "Intr" and "Intro", have to merge into a single
             // step.
             for (char letter : std::string("Intro")) {
                 name += letter;
                 e.liveEdit(true, [&](Project& p) { EditorModel::renameMarkerIn(p, m.early.id, name); });
             }
         },
         1,
         [&](EditorModel& e) {
             // Renamed where it stands in the list.
             EXPECT_EQ(e.project().markers->back().name, "Intro");
             EXPECT_EQ(e.project().markers->front(), m.late);
         }},
    };
    runCommandCases([this] { return makeEditor(); }, m.project, cases);
}

// After the deletion one marker is left, so the next gets number 1 + 1 = 2, although "Marker 2" is
// already in the list. Names may repeat; the id is what tells markers apart.
TEST_F(MarkerEditTest, ANewMarkerIsNumberedByTheCountOfMarkers) {
    MarkedProject m;
    auto editor = makeEditor();
    editor->load(m.project, std::nullopt, false);
    editor->deleteMarker(m.late.id);  // "Marker 1" goes; "Marker 2" stays
    editor->playhead = 8;
    editor->addMarker();
    ASSERT_EQ(editor->project().markers->size(), 2u);
    EXPECT_EQ(editor->project().markers->back().name, "Marker 2");

    // Undo of the deletions brings the markers back, the list and all.
    editor->undo();
    // The first undo takes away the marker added at 8 s; this one restores the deleted marker at
    // its old place in front.
    editor->undo();
    EXPECT_EQ(editor->project().markers, m.project.markers);
}

TEST(MarkerEditsTest, RemovingEveryMarkerWithTheIdKeepsTheOthersInOrder) {
    MarkedProject m;
    Project p = m.project;
    // Shares its id with late but differs in time, so removal has to match by id alone and go on
    // after the first hit.
    Marker twin = m.late;
    twin.time = 7;
    const Marker other = markerAt(1, "other");
    p.markers = SharedList<Marker>{m.late, other, twin, m.early};
    EditorModel::removeMarker(p, m.late.id);
    EXPECT_EQ(p.markers, (SharedList<Marker>{other, m.early}));
    EditorModel::updateMarker(p, m.early.id, [](Marker& k) { k.tint = MarkerTint::red; });
    EXPECT_EQ(p.markers->back().tint, MarkerTint::red);

    // A project without a list: removing and renaming must cope with that and must not create an
    // empty list.
    Project none;
    EditorModel::removeMarker(none, m.late.id);
    EditorModel::renameMarkerIn(none, m.late.id, "x");
    EXPECT_FALSE(none.markers);
}

}  // namespace
}  // namespace lumivane::testsupport

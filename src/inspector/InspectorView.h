#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "inspector/InspectorDrags.h"
#include "inspector/InspectorPlan.h"

class QScrollArea;
class QVBoxLayout;

namespace lumivane {

class EditorModel;
class InspectorHeader;
class InspectorSection;
class SectionContent;

// The inspector panel beside the viewer (object name "inspector", the agent show's anchor): a header
// that names what is selected and, below it, a scrolling column of collapsible sections (22 apart,
// padded 16 either side, 4 at the top and 18 at the bottom), all on the panel colour. Which sections
// show is InspectorPlan's choice: the clip sections for selected clips, the caption sections for
// picked caption blocks or a focused caption lane, else the project's frame sections.
//
// The panel holds no project of its own. On every change of the editor's project, clip selection,
// caption selection or caption focus it makes the plan again and brings what is on screen up to date
// in place: sections are kept by kind and title, their rows by their own identity, so a live-edit step
// rebuilds nothing (a slider keeps its drag, a focused field its typed text). A section that goes loses
// its rows; its collapsed state lives in the preferences. The gestures' own state (InspectorDrags) is
// the panel's and is empty while none runs. The panel may outlive its editor: the editor's end takes
// the sections with it.
//
// Thread contract: main thread only.
class InspectorView : public QWidget {
    Q_OBJECT

public:
    explicit InspectorView(EditorModel& model, QWidget* parent = nullptr);
    ~InspectorView() override;

    const InspectorPlan& plan() const { return plan_; }
    InspectorHeader* header() const { return header_; }
    // The sections on screen, in order.
    std::vector<InspectorSection*> sections() const;
    // The section of a title on screen, or null.
    InspectorSection* section(const QString& title) const;
    const InspectorDrags& drags() const { return drags_; }
    // How many sections were made since the panel was (sections kept in place are not made again).
    int sectionsMade() const { return sectionsMade_; }

    // Makes the plan again and brings the panel up to date (what every change runs).
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry {
        InspectorPlan::Section spec;
        InspectorSection* frame = nullptr;
        SectionContent* content = nullptr;
    };

    Entry makeSection(const InspectorPlan::Section& spec);

    EditorModel& model_;
    InspectorDrags drags_;
    InspectorPlan plan_;
    InspectorHeader* header_;
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    std::vector<Entry> entries_;
    int sectionsMade_ = 0;
    bool modelGone_ = false;
};

}  // namespace lumivane

#pragma once

namespace lumivane {

class InspectorSection;
struct InspectorPlan;

// The rows of one inspector section, kept while the section stays on screen and brought up to date in
// place on every change (a live-edit step never rebuilds a row, so a slider keeps its drag and a field
// its typed text). The panel makes one per section when the section appears and drops it when the
// section goes.
// The space between the rows of a section's content column. Rows add none of their own.
constexpr int sectionRowSpacing = 6;

class SectionContent {
public:
    virtual ~SectionContent() = default;

    // Shows the state of `plan` (and of the editor now); sets the frame's mark and header action.
    virtual void refresh(const InspectorPlan& plan, InspectorSection& frame) = 0;
};

}  // namespace lumivane

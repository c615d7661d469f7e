#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace lumivane {

class EditorModel;

// Makes the main window's panes that other parts of the program provide: the media library, the
// inspector, the timeline panel, the export sheet and the export progress pill. An empty maker gives the
// built-in one: the media library ("library"), the inspector ("inspector"), the timeline panel
// ("timeline"), the export sheet ("exportSheet", a window-modal dialog) and the export pill ("exportPill").
struct PaneFactory {
    using Maker = std::function<QWidget*(EditorModel&, QWidget* parent)>;
    Maker library;
    Maker inspector;
    Maker timeline;
    Maker exportPill;
    std::function<QDialog*(EditorModel&, QWidget* parent)> exportSheet;

    QWidget* makeLibrary(EditorModel& editor, QWidget* parent) const;
    QWidget* makeInspector(EditorModel& editor, QWidget* parent) const;
    QWidget* makeTimeline(EditorModel& editor, QWidget* parent) const;
    QWidget* makeExportPill(EditorModel& editor, QWidget* parent) const;
    QDialog* makeExportSheet(EditorModel& editor, QWidget* parent) const;
};

// A pane that stands in for one not built yet: named `name`, painted in the panel colour.
QWidget* placeholderPane(const QString& name, QWidget* parent);

}  // namespace lumivane

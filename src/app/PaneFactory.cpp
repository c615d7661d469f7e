/*
 * Picks, for each pane, between the maker plugged into the factory and the built-in widget. A
 * plugged-in maker's result is returned untouched, so object names and focus set up here apply to
 * the built-in panes only.
 */
#include "app/PaneFactory.h"

#include <QDialog>
#include <QPainter>
#include <QWidget>

#include "app/export/ExportProgressPill.h"
#include "app/export/ExportSheet.h"
#include "editor/EditorModel.h"
#include "settings/Palette.h"
#include "inspector/InspectorView.h"
#include "library/LibraryView.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelinePanel.h"

namespace lumivane {

namespace {

class PlaceholderPane : public QWidget {
public:
    explicit PlaceholderPane(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::panelColor());
    }
};

}  // namespace

// Paints its whole area in the panel colour and does nothing else; the name is what sets one
// placeholder apart from another.
QWidget* placeholderPane(const QString& name, QWidget* parent) {
    auto* pane = new PlaceholderPane(parent);
    pane->setObjectName(name);
    return pane;
}

QWidget* PaneFactory::makeLibrary(EditorModel& editor, QWidget* parent) const {
    if (library) return library(editor, parent);
    auto* view = new LibraryView(editor, parent);
    view->setObjectName(QStringLiteral("library"));
    return view;
}

QWidget* PaneFactory::makeInspector(EditorModel& editor, QWidget* parent) const {
    return inspector ? inspector(editor, parent) : new InspectorView(editor, parent);
}

QWidget* PaneFactory::makeTimeline(EditorModel& editor, QWidget* parent) const {
    if (timeline) return timeline(editor, parent);
    auto* panel = new TimelinePanel(editor, parent);
    // Focus given to the panel goes on to its canvas, so a caller can focus the returned widget
    // without knowing what is inside it.
    panel->setFocusProxy(&panel->canvas());
    return panel;
}

QWidget* PaneFactory::makeExportPill(EditorModel& editor, QWidget* parent) const {
    if (exportPill) return exportPill(editor, parent);
    // The pill is handed the editor's exports rather than the editor itself.
    return new ExportProgressPill(editor.exports(), parent);
}

QDialog* PaneFactory::makeExportSheet(EditorModel& editor, QWidget* parent) const {
    if (exportSheet) return exportSheet(editor, parent);
    return new ExportSheet(editor, parent);
}

}  // namespace lumivane

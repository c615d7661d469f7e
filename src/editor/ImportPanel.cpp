/*
 * Sets up Qt's widget file dialog for media, resizes its list whenever a folder has been read, and
 * replaces its accept step so that folders can be chosen. The column fitting reaches into the
 * dialog's inner widgets by name or type, and each lookup tolerates a missing widget.
 */
#include "editor/ImportPanel.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "media/MediaFileTypes.h"

namespace lumivane {

QString mediaNameFilter() {
    QStringList globs;
    for (const std::string& glob : mediaFileGlobs()) globs << QString::fromStdString(glob);
    return QStringLiteral("Media (%1)").arg(globs.join(QLatin1Char(' ')));
}

ImportPanel::ImportPanel(QWidget* parent) : QFileDialog(parent) {
    // Comes first because the lookups below find the splitter and the file model only in Qt's own
    // dialog; a native one has no such children.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setViewMode(QFileDialog::Detail);
    setNameFilters({mediaNameFilter(), QStringLiteral("All files (*)")});
    setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
    // Width the panel gains goes to the list, not to the places beside it.
    if (auto* split = findChild<QSplitter*>(QStringLiteral("splitter")); split && split->count() == 2) {
        split->setStretchFactor(0, 0);
        split->setStretchFactor(1, 1);
    }
    if (auto* files = findChild<QFileSystemModel*>())
        connect(files, &QFileSystemModel::directoryLoaded, this, [this] {
            fitColumns();
            // Once more when the layout has taken the new width (the list's scroll bar may have come).
            QTimer::singleShot(0, this, &ImportPanel::fitColumns);
        });
}

// One missing path keeps the panel open and records nothing, since the paths are stored only after
// all have been checked.
void ImportPanel::accept() {
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    for (const QString& file : files)
        if (!QFileInfo::exists(file)) return;
    for (const QString& file : files) chosen_.emplace_back(QFile::encodeName(file).toStdString());
    // Calls QDialog directly because QFileDialog::accept would enter a selected folder instead of
    // closing.
    QDialog::accept();
}

void ImportPanel::fitColumns() {
    auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    // The name column counts at its present width and is never resized here.
    int needed = header->sectionSize(0);
    for (int column = 1; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        const int width = std::max(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column),
                                   header->sectionSizeHint(column));
        header->resizeSection(column, width);
        needed += width;
    }
    // Room for the list's own scroll bar, which a long folder brings.
    needed += list->verticalScrollBar()->isVisible() ? 0 : list->verticalScrollBar()->sizeHint().width();
    // For example, 700 needed in a 620 wide viewport makes an 800 wide panel ask for 880.
    const int shortBy = needed - list->viewport()->width();
    if (shortBy <= 0) return;
    int wanted = width() + shortBy;
    if (const QScreen* display = screen()) wanted = std::min(wanted, display->availableGeometry().width());
    if (wanted > width()) resize(wanted, height());
}

}  // namespace lumivane

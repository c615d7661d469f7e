#pragma once

#include <QFileDialog>

#include <filesystem>
#include <vector>

namespace lumivane {

// The file dialogs' filter for media the program imports: "Media (" and every media file pattern ")".
QString mediaNameFilter();

// The import panel: files and folders alike, in the program's own file dialog. A chosen folder is
// imported, not opened (a double click still opens it). Whenever a folder's list is read, the columns
// after the name take the width their texts need (sizes and dates are never cut short) and the panel
// widens to show them all, as far as the screen allows; it never narrows by itself.
//
// Thread contract: main thread only.
class ImportPanel final : public QFileDialog {
    Q_OBJECT

public:
    explicit ImportPanel(QWidget* parent = nullptr);

    // What the person chose, once the panel was accepted.
    const std::vector<std::filesystem::path>& chosen() const { return chosen_; }

    void accept() override;

private:
    void fitColumns();

    std::vector<std::filesystem::path> chosen_;
};

}  // namespace lumivane

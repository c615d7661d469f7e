#pragma once

#include <QString>

#include <filesystem>
#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// The export sheet's location button, drawn like a sheet field: the folder's path with the home folder
// written "~", cut at its head so that its end stays visible, and a folder symbol at the trailing edge.
// A click (or Space) runs its action; the tooltip reads "Choose where exports are saved".
//
// Thread contract: main thread only.
class FolderButton : public ChromeButton {
    Q_OBJECT

public:
    FolderButton(std::filesystem::path folder, double height, std::function<void()> action, QWidget* parent = nullptr);

    const std::filesystem::path& folder() const { return folder_; }
    void setFolder(std::filesystem::path folder);
    // The path as shown before eliding: the home folder as "~".
    static QString abbreviated(const std::filesystem::path& folder);
    // The text drawn in the button's present width.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double textRoom() const;

    std::filesystem::path folder_;
    double height_;
};

}  // namespace lumivane

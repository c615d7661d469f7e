#pragma once

#include <QDialog>
#include <QSizeF>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportSettings.h"
#include "model/Project.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace lumivane {

class AudioDevice;
class EditorModel;
class FolderButton;
class PillButton;
class PreviewPlayer;
class PreviewPlayerBox;
class SheetMenu;

// The export sheet: file name, folder, range, format, resolution, shape, codec, quality and loudness on
// the left, a live preview of the result with its size and an estimate of the file's on the right. It
// exports nothing itself: Export hands one item to the editor's export queue and closes the sheet.
//
// Shown window-modal while the editor's showExport is set; every way out (Escape, Cancel, a queued
// export) clears it. Each showing is a new sheet: nothing of an earlier one survives but the export
// name and folder written to the project. Return is Export, inert while the timeline is empty.
//
// Thread contract: main thread only.
class ExportSheet : public QDialog {
    Q_OBJECT

public:
    // One entry of the Resolution menu: its text and the height it asks for (none: the source size).
    struct ResolutionOption {
        QString label;
        std::optional<int> height;
        friend bool operator==(const ResolutionOption&, const ResolutionOption&) = default;
    };
    static std::vector<ResolutionOption> resolutionOptions(const Project& project, const ExportSettings& settings);
    // The label of the option asking for the settings' height; the first option's when none does.
    static QString resolutionLabel(const Project& project, const ExportSettings& settings);
    // "~16 MB", "~7.5 GB": the file's size from the video and sound bit rates and the exported length.
    static QString sizeEstimate(const Project& project, const ExportSettings& settings);
    // The Audio menu's label: "No audio", "As mixed" or the loudness ("−14 LUFS").
    static QString audioLabel(const ExportSettings& settings);
    // "In to out · 5.0s" for the project's in/out range; empty without one.
    static QString rangeLabel(const Project& project);
    // The output size when it cuts another shape out of the picture (an MP4 whose aspect differs from the
    // project's by more than 0.01); none otherwise.
    static std::optional<QSizeF> cropSize(const Project& project, const ExportSettings& settings);
    // "Upscaled from 720p" when the MP4's larger side exceeds the project's by more than 1 and the
    // upscaler runs here; none otherwise.
    static std::optional<QString> upscaleBadge(const Project& project, const ExportSettings& settings);
    // The name trimmed at both ends with every "/" made "-"; `fallback` when nothing is left.
    static std::string cleanName(const std::string& name, const std::string& fallback);

    // hostTime and device: the preview's clock and sound output (none: the machine's and the shared one).
    explicit ExportSheet(EditorModel& model, QWidget* parent = nullptr, std::function<double()> hostTime = {},
                         std::shared_ptr<AudioDevice> device = {});
    ~ExportSheet() override;

    // Fills the defaults from the project and the document and loads the preview (done on showing).
    void prepare();
    // The Export button and Return: queues the export and closes, or says why not.
    void startExport();
    // The location button: the folder panel, starting in the present folder.
    void chooseFolder();

    const ExportSettings& settings() const { return settings_; }
    std::string name() const;
    const std::filesystem::path& folder() const { return folder_; }
    const std::optional<QString>& failure() const { return failure_; }
    PreviewPlayer& player() const { return *player_; }
    PreviewPlayerBox& box() const { return *box_; }
    QLineEdit& nameField() const { return *nameField_; }
    FolderButton& folderButton() const { return *folderButton_; }
    PillButton& exportButton() const { return *exportButton_; }
    PillButton& cancelButton() const { return *cancelButton_; }
    // The menus by their row's label ("Range", "Format", "Resolution", "Shape", "Codec", "Quality",
    // "Audio"); null for another.
    SheetMenu* menu(const QString& row) const;
    // Whether the row of that label is shown.
    bool rowShown(const QString& row) const;
    // The summary line's texts, in order ("1920 × 1080", "30 fps", "~16 MB").
    QStringList summary() const;
    std::optional<QString> badge() const;
    // The line naming the export's media whose files are gone and where it is black or silent; none
    // when nothing is missing.
    std::optional<QString> missingMedia() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row;
    void buildRows(QWidget* form);
    void buildMenus();
    void fillMenu(SheetMenu* menu);
    void refresh();
    void loadPreview();
    void setSettings(const ExportSettings& settings);
    void close(bool queued);

    EditorModel& model_;
    ExportSettings settings_;
    std::filesystem::path folder_;
    std::optional<QString> failure_;
    bool prepared_ = false;
    std::unique_ptr<PreviewPlayer> player_;
    PreviewPlayerBox* box_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLabel* extension_ = nullptr;
    FolderButton* folderButton_ = nullptr;
    QWidget* badge_ = nullptr;
    QWidget* summary_ = nullptr;
    QLabel* failureLabel_ = nullptr;
    QLabel* missingLabel_ = nullptr;
    PillButton* cancelButton_ = nullptr;
    PillButton* exportButton_ = nullptr;
    std::vector<std::pair<QString, QWidget*>> rows_;
    std::vector<std::pair<QString, SheetMenu*>> menus_;
};

}  // namespace lumivane

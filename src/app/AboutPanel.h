#pragma once

#include <QDialog>
#include <QString>

namespace lumivane {

// The About panel: the program's name and version, and the credit line "Uses FFmpeg, licensed under the
// LGPL 2.1" in the secondary text colour, centred, whose "FFmpeg" and "LGPL 2.1" link to the FFmpeg
// project and to the licence's text. Links are drawn in the text colour, underlined, with the pointing
// hand over them, and open in the browser.
//
// Thread contract: main thread only.
class AboutPanel : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* ffmpegAddress = "https://ffmpeg.org/";
    static constexpr const char* licenceAddress = "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html";

    explicit AboutPanel(QWidget* parent = nullptr);

    // The credits as rich text.
    static QString credits();
    // Appends one run of the credits: a link when `address` parses as an absolute URL, plain text
    // otherwise (escaped either way).
    static void appendCredit(QString& html, const QString& text, const QString& address = QString());

    // Shows the one panel, brought to the front.
    static void showPanel();
};

}  // namespace lumivane

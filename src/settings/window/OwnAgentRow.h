#pragma once

#include <QWidget>

class QPushButton;

namespace lumivane {

// "Connect another AI app": a prompt any AI app can follow to connect itself, copied with "Copy Prompt"
// (the button reads "Copied" for 1.5 s and keeps its width). The prompt names the command route: this
// program's executable with "--mcp", whose bridge finds the running program and reads the access key
// itself. The key is never part of the prompt or the clipboard.
class OwnAgentRow : public QWidget {
    Q_OBJECT

public:
    explicit OwnAgentRow(QWidget* parent = nullptr);

    // The prompt for an executable at `executable` (the running one's path by default).
    static QString prompt(const QString& executable = QString());
    void copyPrompt();

    QPushButton* copyButton() const { return button_; }
    // Disabled and drawn at 40 % when off.
    void setActive(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* button_;
};

}  // namespace lumivane

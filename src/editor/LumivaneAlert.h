#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumivane {

// The program's modal alert, as a value: the texts and the buttons in the order they are shown.
// EditorDialogs::runModal shows it and answers with the response of the chosen button.
struct LumivaneAlert {
    // Responses of the first, second and third button, in the order they were added.
    static constexpr int firstButtonReturn = 1000;
    static constexpr int secondButtonReturn = 1001;
    static constexpr int thirdButtonReturn = 1002;

    struct Button {
        std::string title;
        std::string shortcut;  // a key sequence in portable text, e.g. "Ctrl+D"; empty for none
    };

    std::string messageText;
    std::string informativeText;
    std::vector<Button> buttons;
    // An optional list under the informative text: the heading "What’s new", then one "•" line per entry
    // (an update's changes). Empty: nothing is shown.
    std::vector<std::string> notes;
    // The application's icon at the alert's left, the title beside its top; off: no icon.
    bool showsAppIcon = false;
    // A check box under the texts with this title (an update alert's automatic downloads); empty: none.
    // `checkBoxTicked` is how it starts; the window says how it was left.
    std::string checkBoxTitle;
    bool checkBoxTicked = false;

    void addButton(std::string title, std::string shortcut = {}) {
        buttons.push_back({std::move(title), std::move(shortcut)});
    }
};

}  // namespace lumivane

#include "selfcheck/kit/SelfTestEditor.h"

#include "editor/AlertWindow.h"
#include "editor/EditorModel.h"

namespace lumivane {

int SelfTestDialogs::runModal(const LumivaneAlert& alert) { return AlertWindow::cancelResponse(alert); }

std::unique_ptr<EditorModel> makeSelfTestEditor() {
    EditorSetup setup;
    setup.dialogs = std::make_shared<SelfTestDialogs>();
    // "--selftest" keeps the editor from autosaving and from clearing received files.
    setup.arguments = std::vector<std::string>{"lumivane", "--selftest"};
    return std::make_unique<EditorModel>(std::move(setup));
}

}  // namespace lumivane

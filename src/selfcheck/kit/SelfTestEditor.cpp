#include "selfcheck/kit/SelfTestEditor.h"

#include "editor/AlertWindow.h"
#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"
#include "platform/audio/AudioDevice.h"

namespace lumivane {

std::shared_ptr<AudioDevice> selfTestOutput() {
    static const std::shared_ptr<AudioDevice> output = [] {
        AudioDevice::Options silent;
        silent.kind = AudioDevice::Kind::silent;
        return AudioDevice::open(silent);
    }();
    return output;
}

int SelfTestDialogs::runModal(const LumivaneAlert& alert) { return AlertWindow::cancelResponse(alert); }

std::unique_ptr<EditorModel> makeSelfTestEditor() { return makeSelfTestEditor(Preferences::shared()); }

std::unique_ptr<EditorModel> makeSelfTestEditor(Preferences& preferences) {
    EditorSetup setup;
    setup.preferences = &preferences;
    setup.dialogs = std::make_shared<SelfTestDialogs>();
    // "--selftest" keeps the editor from autosaving and from clearing received files.
    setup.arguments = std::vector<std::string>{"lumivane", "--selftest"};
    setup.audioDevice = selfTestOutput();
    return std::make_unique<EditorModel>(std::move(setup));
}

}  // namespace lumivane

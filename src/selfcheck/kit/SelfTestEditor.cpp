#include "selfcheck/kit/SelfTestEditor.h"

#include "editor/AlertWindow.h"
#include "editor/EditorModel.h"
#include "platform/audio/AudioDevice.h"

namespace lumivane {

int SelfTestDialogs::runModal(const LumivaneAlert& alert) { return AlertWindow::cancelResponse(alert); }

std::unique_ptr<EditorModel> makeSelfTestEditor() {
    EditorSetup setup;
    setup.dialogs = std::make_shared<SelfTestDialogs>();
    // "--selftest" keeps the editor from autosaving and from clearing received files.
    setup.arguments = std::vector<std::string>{"lumivane", "--selftest"};
    // Nothing is played to anyone: a silent output, so that no sound server is asked for a device.
    AudioDevice::Options silent;
    silent.kind = AudioDevice::Kind::silent;
    setup.audioDevice = AudioDevice::open(silent);
    return std::make_unique<EditorModel>(std::move(setup));
}

}  // namespace lumivane

#include <QApplication>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "agents/MCPBridge.h"
#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPTools.h"
#include "app/AppIcon.h"
#include "app/DocumentChannel.h"
#include "app/EarlierProductMigration.h"
#include "app/LumivaneApp.h"
#include "platform/dispatch/DispatchQueue.h"
#include "selfcheck/SelfCheckDispatcher.h"
#include "selfcheck/SelfCheckEnvironment.h"
#include "selfcheck/SelfCheckLaunch.h"

int main(int argc, char** argv) {
    // The tool table first: the bridge lists it while the program is down, the server calls it.
    lumivane::MCPTools::registerAll(lumivane::MCPToolRegistry::shared());

    // With "--mcp" this process is only a bridge from standard input to the running program's tool server.
    if (const auto bridged = lumivane::runStdioBridgeIfAsked(argc, argv)) return *bridged;

    // A self-check mode runs without a screen and keeps to a home folder of its own, set before anything
    // reads a preference.
    const auto selfCheck = lumivane::SelfCheckLaunch::read(std::vector<std::string>(argv, argv + argc));
    std::optional<lumivane::SelfCheckEnvironment> selfCheckEnvironment;
    if (selfCheck.mode) selfCheckEnvironment.emplace();

    QApplication application(argc, argv);
    // The window system is reached: a start the bridge launched has not failed there.
    lumivane::launchErrorsSeen();
    // Qt has set the process's locale from the environment; numbers written as text (labels, files,
    // replies) keep the full stop as their decimal mark.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Lumivane");
    QApplication::setOrganizationName("Lumivane");
    QApplication::setApplicationVersion(LUMIVANE_VERSION);
    QApplication::setDesktopFileName("lumivane");
    // In every mode: the self-test's Claude extension carries the icon too.
    lumivane::applyAppIcon();

    // The earlier product's settings and working files come over before anything reads them.
    lumivane::migrateFromEarlierProduct();

    // A copy already running for this person and folder takes the documents; this launch ends there.
    if (!selfCheck.mode)
        if (const auto documents = lumivane::LumivaneApp::documentArguments(QApplication::arguments());
            documents && lumivane::DocumentChannel::handOff(*documents))
            return 0;

    int status = 0;
    {
        lumivane::LumivaneApp app([&selfCheck] { return lumivane::startSelfCheckMode(selfCheck); });
        status = app.run();
    }
    // The windows and the editor are gone; background work ends before the application object does.
    lumivane::DispatchQueue::finishAll();
    return status;
}

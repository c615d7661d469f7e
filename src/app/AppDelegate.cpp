#include "app/AppDelegate.h"

#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

QPointer<AppDelegate>& sharedDelegate() {
    static QPointer<AppDelegate> delegate;
    return delegate;
}

}  // namespace

AppDelegate::AppDelegate(Preferences& preferences, ToolServer toolServer, QObject* parent)
    : QObject(parent), preferences_(preferences), toolServer_(std::move(toolServer)) {
    sharedDelegate() = this;
}

AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::shared() { return sharedDelegate(); }

void AppDelegate::accept(std::vector<Path> urls) {
    if (launching_) openedAtLaunch_ = true;
    pending_.insert(pending_.end(), std::make_move_iterator(urls.begin()), std::make_move_iterator(urls.end()));
    flushPending();
}

void AppDelegate::flushPending() {
    if (!model_ || pending_.empty()) return;
    const std::vector<Path> urls = std::exchange(pending_, {});
    model_->openFiles(urls);
}

void AppDelegate::setModel(EditorModel* model) {
    model_ = model;
    flushPending();
    if (!model_) return;
    if (toolServer_.attach) toolServer_.attach(*model_);
    if (preferences_.boolValue("agentsEnabled").value_or(true) && toolServer_.startListener)
        toolServer_.startListener(toolServerPort);
}

bool AppDelegate::shouldTerminate() { return !model_ || model_->canClose(true); }

void AppDelegate::willTerminate() {
    if (model_) model_->autosave();
}

void AppDelegate::terminateBySignal() {
    if (model_) model_->autosaveForSignal();
}

}  // namespace lumivane

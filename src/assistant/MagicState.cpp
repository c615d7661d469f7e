#include "assistant/MagicState.h"

#include <QTimer>

#include <utility>

namespace lumivane {

MagicState& MagicState::shared() {
    static MagicState* instance = new MagicState;  // lives as long as the program
    return *instance;
}

MagicState::MagicState(QObject* parent) : QObject(parent) {}

void MagicState::setBusy(bool value) {
    busy_ = value;
    emit busyChanged();
}

void MagicState::setStatus(std::optional<QString> value) {
    status_ = std::move(value);
    emit statusChanged();
}

void MagicState::setStage(std::optional<QString> value) {
    stage_ = std::move(value);
    emit stageChanged();
}

void MagicState::setActivity(std::optional<QString> value) {
    activity_ = std::move(value);
    emit activityChanged();
}

void MagicState::setShowing(bool value) {
    showing_ = value;
    emit showingChanged();
}

int MagicState::noteActivity(QString phrase) {
    ++activityID_;
    setActivity(std::move(phrase));
    return activityID_;
}

void MagicState::clearActivityLater(QPointer<MagicState> state, int id, std::chrono::milliseconds delay) {
    // The timer belongs to no object, so it fires even when the state is gone; the guard then finds
    // nothing to clear.
    QTimer::singleShot(delay, [state, id] {
        if (state && state->activityID_ == id)
            state->setActivity(std::nullopt);
    });
}

}  // namespace lumivane

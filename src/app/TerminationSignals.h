#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace lumivane {

// SIGTERM and SIGINT (a logout that kills the session, `kill`, Ctrl+C in a terminal) reach the program
// as a call on the main thread: the signal handler only writes a byte into a pipe, and the main thread's
// event loop reads it and calls `received`. The program then autosaves and quits without asking.
//
// Make one per process; the handlers stay installed while it lives.
//
// Thread contract: main thread only (the handler itself is async-signal-safe).
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void(int signal)> received, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the pipe and the handlers are in place.
    bool installed() const { return notifier_ != nullptr; }

private:
    void readSignals();

    std::function<void(int)> received_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace lumivane

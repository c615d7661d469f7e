/*
 * Carries SIGTERM and SIGINT to a callback through a non-blocking socket pair. handleSignal writes
 * the number as one byte, the notifier wakes the event loop, and readSignals drains the bytes into
 * received_. The pair is static because a handler gets no object, and a later instance reuses it.
 */
#include "app/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>

namespace lumivane {

namespace {

// The pipe: the handler writes into [0], the main thread reads [1].
int signalPipe[2] = {-1, -1};

void handleSignal(int number) {
    // The interrupted code may be about to read errno, so write must not leave its own value
    // there.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> received, QObject* parent)
    : QObject(parent), received_(std::move(received)) {
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT}) ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // No notifier means the constructor returned before it installed handlers.
    if (!notifier_) return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGTERM, SIGINT}) ::sigaction(number, &action, nullptr);
}

void TerminationSignals::readSignals() {
    unsigned char bytes[16];
    ssize_t count;
    // Non-blocking, so an emptied pipe ends the loop with -1.
    while ((count = ::read(signalPipe[1], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            if (received_) received_(bytes[i]);
}

}  // namespace lumivane

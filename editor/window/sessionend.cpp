/*
 * Turns SIGTERM, SIGHUP and SIGINT into an ordinary call in the Qt event loop. The handler writes
 * one byte into a socket pair, and a notifier on the other end wakes and runs the given function,
 * which may then allocate, lock and open windows as a signal handler must not. On systems other
 * than Unix it does nothing.
 */
#include "editor/window/sessionend.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace orv::editor::window {

#ifdef Q_OS_UNIX

namespace {

int g_signalWriter = -1;

// Only what is safe inside a signal handler: one byte into the pipe that the event loop reads.
void onSignal(int signal) {
    // The write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalWriter, &byte, 1);
    errno = saved;
}

} // namespace

void endOnSignals(std::function<void()> end) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    // Set before the handlers are installed below, so that no signal finds the descriptor still at
    // -1.
    g_signalWriter = fds[1];
    auto* notifier =
        new QSocketNotifier(fds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [fd = fds[0], end = std::move(end)] {
                         char bytes[16];
                         [[maybe_unused]] const ssize_t read = ::read(fd, bytes, sizeof bytes);
                         end();
                     });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

#else

void endOnSignals(std::function<void()>) {}

#endif

} // namespace orv::editor::window

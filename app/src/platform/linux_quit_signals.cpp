// The Linux side of quit_signals.h: the signals are blocked and read from a
// signalfd, so no handler and no global state are needed.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/quit_signals.h"

namespace vibeloom::app {
namespace {

sigset_t quitSignals() {
    sigset_t requests;
    sigemptyset(&requests);
    sigaddset(&requests, SIGTERM);
    sigaddset(&requests, SIGINT);
    sigaddset(&requests, SIGHUP);
    return requests;
}

}  // namespace

void holdQuitSignals() {
    const sigset_t requests = quitSignals();
    pthread_sigmask(SIG_BLOCK, &requests, nullptr);
}

void quitOnSignals(QCoreApplication& app) {
    const sigset_t requests = quitSignals();
    const int fd = ::signalfd(-1, &requests, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) {
        // Without the descriptor the requests must not stay held: they end the app as before.
        pthread_sigmask(SIG_UNBLOCK, &requests, nullptr);
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [fd, &app] {
        signalfd_siginfo info{};
        while (::read(fd, &info, sizeof info) == ssize_t(sizeof info)) {
        }
        app.quit();
    });
    QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
}

void releaseQuitSignalsInChild() {
    sigset_t requests;
    sigemptyset(&requests);
    sigaddset(&requests, SIGTERM);
    sigaddset(&requests, SIGINT);
    sigaddset(&requests, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &requests, nullptr);
}

}  // namespace vibeloom::app

#include "platform/quarn_quit.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace quarn {

namespace {

// Made once and never closed: a handler running on another thread may still write while the
// watcher goes away, and a closed number could by then name another file.
int readEnd = -1;
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free data");

constexpr int Requests[] = {SIGTERM, SIGINT, SIGHUP};

// Async-signal-safe: one write, errno as it was.
void OnQuitSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full socket already holds a request that has not been read: this one adds nothing.
    [[maybe_unused]] const ssize_t written =
        ::write(writeEnd.load(std::memory_order_relaxed), &byte, 1);
    errno = saved;
}

bool MakeSocket() {
    if (readEnd >= 0)
        return true;
    int ends[2];
    // Programs Quarn starts get neither end; neither end ever blocks Quarn. In one call, so that
    // no program started meanwhile from another thread gets an end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    readEnd = ends[0];
    writeEnd.store(ends[1]);
    return true;
}

void Take(int number) {
    struct sigaction old {};
    if (::sigaction(number, nullptr, &old) != 0)
        return;
    // Ignored by whoever started Quarn (nohup, a script's background job): it stays ignored.
    if ((old.sa_flags & SA_SIGINFO) == 0 &&
        (old.sa_handler == SIG_IGN || old.sa_handler == &OnQuitSignal))
        return;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on: no code in Quarn or Qt has to expect EINTR for it.
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

// Bytes from before the watcher, or more of a burst already answered.
int Drain() {
    int first = 0;
    unsigned char bytes[64];
    // Bounded, so that a stream of signals cannot hold the loop; the notifier calls again.
    for (int round = 0; round < 64; ++round) {
        const ssize_t n = ::read(readEnd, bytes, sizeof bytes);
        if (n > 0) {
            if (first == 0)
                first = bytes[0];
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return first;
}

}  // namespace

QuitSignalsHeld::QuitSignalsHeld() {
    sigset_t three;
    sigemptyset(&three);
    for (const int number : Requests)
        sigaddset(&three, number);
    sigset_t before;
    if (::pthread_sigmask(SIG_BLOCK, &three, &before) != 0)
        return;
    // Those held already by whoever started Quarn stay held after Release.
    for (const int number : Requests) {
        if (sigismember(&before, number) == 0)
            held_ |= 1UL << number;
    }
}

QuitSignalsHeld::~QuitSignalsHeld() {
    Release();
}

void QuitSignalsHeld::Release() {
    if (held_ == 0)
        return;
    sigset_t release;
    sigemptyset(&release);
    for (const int number : Requests) {
        if ((held_ & (1UL << number)) != 0)
            sigaddset(&release, number);
    }
    held_ = 0;
    ::pthread_sigmask(SIG_UNBLOCK, &release, nullptr);
}

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (!MakeSocket()) {
        qWarning("Quarn: no socket for SIGTERM, SIGINT and SIGHUP; they end Quarn at once");
        return;
    }
    Drain();
    for (const int number : Requests)
        Take(number);
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Read);
}

QuitSignals::~QuitSignals() = default;

void QuitSignals::Read() {
    if (const int number = Drain(); number != 0)
        emit Received(number);
}

}  // namespace quarn
